/*
 * Builds the lap list's popup menu and places it under the pointer or at the focused row.
 */
#include "gui/win32/lapmenu.h"

#include <commctrl.h>
#include <windowsx.h>

HMENU NewLapMenu() {
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kShowRacingLineItem, L"走行ラインを表示");
    ::AppendMenuW(menu, MF_STRING, kSaveRacingLineItem, L"走行ライン画像を保存…");
    ::AppendMenuW(menu, MF_STRING, kSaveGpxItem, L"GPXで保存…");
    ::AppendMenuW(menu, MF_STRING, kCompareLapsItem, L"ラップ比較…");
    return menu;
}

POINT MenuPlace(HWND window, LPARAM at, HWND list) {
    // Any value other than -1 is the pointer's screen position, as WM_CONTEXTMENU sends it.
    if (at != -1) return POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    POINT place{8, 8};
    HWND from = window;
    if (list != nullptr) {
        from = list;
        RECT row{};
        const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
        if (focused >= 0 && ListView_GetItemRect(list, focused, &row, LVIR_BOUNDS)) {
            RECT client{};
            ::GetClientRect(list, &client);
            // The menu opens 16 pixels in from the row's left edge, at its bottom, and is clamped
            // to the list's bottom for a row scrolled out below. With no focused row it opens at
            // (8, 8) in the list's client area.
            place = POINT{row.left + 16, row.bottom};
            if (place.y > client.bottom) place.y = client.bottom;
        }
    }
    ::ClientToScreen(from, &place);
    return place;
}

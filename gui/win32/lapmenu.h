// The lap list's menu in the native window: the Qt window's items, texts
// and order.
#pragma once

#include <windows.h>

enum LapMenuItem : UINT {
    kShowRacingLineItem = 200,  // 「走行ラインを表示」
    kSaveRacingLineItem,        // 「走行ライン画像を保存…」
    kSaveGpxItem,               // 「GPXで保存…」
    kCompareLapsItem,           // 「ラップ比較…」
};

// A new popup menu with the four items; the caller destroys it.
HMENU NewLapMenu();

// Where a menu asked for by WM_CONTEXTMENU opens, in screen coordinates:
// at the pointer, or for the keyboard (`at` -1) at the focused row of
// `list` (null: the window's top left corner).
POINT MenuPlace(HWND window, LPARAM at, HWND list);

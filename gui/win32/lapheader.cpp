/*
 * Answers the lap list header's custom-draw notifications, which reach the list through a subclass
 * rather than the main window. Each heading is drawn as a face-coloured cell with grid lines on
 * its right and bottom. Its text starts after kHeadingMargin, scaled to the device's dots per
 * inch. Every other message goes on to the list's own procedure.
 */
#include "gui/win32/lapheader.h"

namespace {

// Answers the header's NM_CUSTOMDRAW: draws each heading itself.
LRESULT DrawLapHeading(const NMCUSTOMDRAW& draw) {
    // Asking for item notifications at prepaint is what makes ITEMPREPAINT arrive for each
    // heading.
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    HWND header = draw.hdr.hwndFrom;
    wchar_t text[128] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    // The heading text is read into a 128-character buffer.
    Header_GetItem(header, static_cast<int>(draw.dwItemSpec), &item);

    HDC dc = draw.hdc;
    RECT cell = draw.rc;
    ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_BTNFACE));
    // The grid's lines: one on the right and one at the bottom.
    RECT line{cell.right - 1, cell.top, cell.right, cell.bottom};
    ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
    line = RECT{cell.left, cell.bottom - 1, cell.right, cell.bottom};
    ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));

    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
    RECT room = cell;
    // At 192 dpi, the 3-pixel margin becomes 6.
    room.left += ::MulDiv(kHeadingMargin, dpi, 96);
    // Ending one pixel short keeps the text off the right grid line.
    room.right -= 1;
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(header, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, text, -1, &room, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old != nullptr) ::SelectObject(dc, old);
    // SKIPDEFAULT stops the header from drawing its own text over this one.
    return CDRF_SKIPDEFAULT;
}

LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        if (header->hwndFrom == ListView_GetHeader(list) && header->code == NM_CUSTOMDRAW)
            return DrawLapHeading(*reinterpret_cast<const NMCUSTOMDRAW*>(l));
    }
    return ::DefSubclassProc(list, message, w, l);
}

}  // namespace

void DrawHeadingsWithSmallMargins(HWND list) {
    ::SetWindowSubclass(list, &ListProcedure, 1, 0);
}

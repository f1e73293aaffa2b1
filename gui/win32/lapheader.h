// The lap list's column headings drawn with the grid's small margins: the
// list view's own header leaves wider ones, which cut 「データ番号」 and
// 「最高速 km/h」 short at the widths the layout gives them.
#pragma once

#include <windows.h>
// windows.h first: the common controls' header needs its types.
#include <commctrl.h>

// Has the headings of `list` drawn so. The header tells the list, not the
// window, when it draws; the list is subclassed to answer.
void DrawHeadingsWithSmallMargins(HWND list);

// The room left of a heading's text, in pixels at 96 dots per inch.
inline constexpr int kHeadingMargin = 3;

// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/scrolling.h"

namespace kalmira {

namespace {

// The bar set to `position` (the system keeps it within the range), and the
// client area moved there by the window.
void ScrollTo(HWND form, int bar, int position)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(form, bar, &info, TRUE);
    SendMessageW(form, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

SCROLLINFO BarOf(HWND form, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(form, bar, &info);
    return info;
}

}  // namespace

int PositionShowing(int position, int page, int start, int end, int margin)
{
    const int first = start - margin;
    const int last = end + margin;
    if (last - first > page) return (first + last) / 2 - page / 2;
    if (last > position + page) return last - page;
    if (first < position) return first;
    return position;
}

void ScrollByWheel(HWND form, UINT message, WPARAM wParam, int lineStep)
{
    const bool sideways = message == WM_MOUSEHWHEEL;
    const int bar = sideways ? SB_HORZ : SB_VERT;
    const SCROLLINFO info = BarOf(form, bar);
    UINT lines = 3;
    SystemParametersInfoW(sideways ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int perNotch =
        lines == WHEEL_PAGESCROLL ? static_cast<int>(info.nPage) : static_cast<int>(lines) * lineStep;
    // Turned away from the user (positive) the wheel shows what lies above;
    // tilted right it shows what lies right.
    const int turned = GET_WHEEL_DELTA_WPARAM(wParam);
    const int by = MulDiv(turned, perNotch, WHEEL_DELTA);
    ScrollTo(form, bar, sideways ? info.nPos + by : info.nPos - by);
}

void ScrollIntoView(HWND form, HWND client, HWND control, int margin)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&place), 2);
    const SCROLLINFO across = BarOf(form, SB_HORZ);
    const SCROLLINFO down = BarOf(form, SB_VERT);
    const int left =
        PositionShowing(across.nPos, static_cast<int>(across.nPage), place.left, place.right, margin);
    const int top = PositionShowing(down.nPos, static_cast<int>(down.nPage), place.top, place.bottom, margin);
    if (left != across.nPos) ScrollTo(form, SB_HORZ, left);
    if (top != down.nPos) ScrollTo(form, SB_VERT, top);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form scrolled where the window is smaller than it (a small screen, or
// 200 % on 1920 x 1080), as the Qt window's scroll area scrolls: by the mouse
// wheel, and to the control that gets the focus. The form's scroll bars hold
// the position; these functions set it and let the window move its client
// area there, as at the end of a drag of the bar (WM_VSCROLL / WM_HSCROLL
// with SB_ENDSCROLL).

#include <windows.h>

namespace kalmira {

// Where a view of `page` pixels, now at `position`, goes to show the stretch
// from `start` to `end` with `margin` pixels around it: not at all if it
// shows already; else just far enough, or centred on it where it does not fit
// with its margins.
int PositionShowing(int position, int page, int start, int end, int margin);

// The wheel turned over the window (WM_MOUSEWHEEL up and down, WM_MOUSEHWHEEL
// sideways): the system's lines per notch of the form's line step, in
// proportion to the turn (a fine wheel's small turns too), or a page per notch
// where the system says so.
void ScrollByWheel(HWND form, UINT message, WPARAM wParam, int lineStep);

// Scrolls the form so that `control`, on the client area, shows with a margin
// round it as far as the window allows.
void ScrollIntoView(HWND form, HWND client, HWND control, int margin);

}  // namespace kalmira

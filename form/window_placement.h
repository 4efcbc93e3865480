// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main window goes on the screen it opens on. The layout gives it a
// place and a client size that fit a large screen; on a smaller one (a
// 1366 x 768 laptop, or a large screen at 200 % scaling) the window would
// reach past the screen's edge, with the lower groups and "S t a r t" out of
// reach. There it is moved and, where it is larger than the screen, made
// smaller, so that it lies on the screen's available area; its scroll bars
// then reach the rest. Toolkit-free, so that every front end places the
// window the same way.

#include "form/main_form.h"

namespace kalmira {

// The space the window manager puts around the client area (frame and title
// bar), in the same units as the layout.
struct FrameMargins {
    int left, top, right, bottom;
};

// Where the frame's top-left corner goes, and the client size.
struct WindowPlacement {
    int frameLeft, frameTop;
    int clientWidth, clientHeight;
};

// The start of a span of `length` on [areaStart, areaStart + areaLength),
// as near `wanted` as it may be; the area's start where the span is longer.
int NearestStart(int wanted, int length, int areaStart, int areaLength);

// The designed place and size where the whole window, frame included, lies
// on `available` (the screen less its panels). Otherwise the window keeps as
// much of its size as the area has and moves the least it must to lie on it,
// never above or left of the area, so that its title bar stays on screen.
// Where its height is cut, it is `scrollBarWidth` wider where the area has
// room, so that the vertical scroll bar takes no width from the controls.
WindowPlacement PlaceWindow(const Form& form, const FrameMargins& frame, int scrollBarWidth,
                            const Geometry& available);

}  // namespace kalmira

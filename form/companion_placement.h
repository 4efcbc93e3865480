// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a window that follows the main window's fields ("Tabelle und
// Diagramm") opens: beside the main window, so that the fields it follows
// stay in sight, on the side with room for it. Toolkit-free, so that every
// front end places it the same way. All rectangles are whole windows, frame
// included, in the screen's units.

#include "form/main_form.h"

namespace kalmira {

struct WindowSize {
    int width, height;
};

// The companion's frame, `wanted` large and at least `least`, beside `owner`
// (the main window's frame) on `available` (the screen less its panels):
//   1. On each side of the owner (right, then left) the width the area
//      leaves there; a side counts where that is at least `least.width`.
//   2. Of the sides that count, the one giving the wider window (the right
//      one where both give the wanted width); the window takes the side's
//      width up to `wanted.width`, lies against the owner's edge, and starts
//      level with the owner's top, moved the least it must to lie on the
//      area, no higher than the area.
//   3. Where no side has room (the owner fills the screen), the wanted size
//      on the area against its edge on the side with more room: it covers as
//      little of the owner as it can.
Geometry PlaceBeside(const Geometry& owner, WindowSize wanted, WindowSize least, const Geometry& available);

}  // namespace kalmira

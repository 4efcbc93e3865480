// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two boxes through which the program speaks (win32/meldung_box.h):
// Meldung's plain box and the error box with the stop icon, both with one OK
// button and captioned with the application title.
//
// A box shown for a running calculation leaves the window enabled: the run
// keeps the window from input itself (CalculationRunner), and the window must
// stay closable while the box is open. Every other box is modal to the
// window.

#include <windows.h>

namespace kalmira {

// Routes Meldung and the error box of every event handler to message boxes
// owned by `owner` and captioned with ApplicationTitle().
void InstallMessageBoxes(HWND owner);

// Closes the message boxes open on this thread that `owner` owns, as their
// OK button would.
void CloseBoxesOwnedBy(HWND owner);

// The message the window receives, while a box of a run is open, to enable
// itself again after the box disabled it.
inline constexpr UINT kEnableAgain = WM_APP + 3;

}  // namespace kalmira

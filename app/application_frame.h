// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application frame: starts the program in its fixed order, runs the
// event loop until the main window is closed, and returns the exit code.

namespace kalmira {

// 0. --help and --version answered, without a window, 1. floating-point
// setting and decimal separator, 2. the application object, the toolkit's
// German texts and its title, 3. the boxes, 4. Form1 with its menu, 5. the
// window shown with the focus on "S t a r t", 6. the event loop. Returns 0
// when the window was closed, 1 when building the window failed (after a box
// captioned "Anwendungsfehler").
int RunApplication(int argc, char** argv);

}  // namespace kalmira

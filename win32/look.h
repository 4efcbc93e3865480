// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fonts and colours of a form description as GDI objects. Windows has
// every face the layout names (Arial, MS Sans Serif, MS Serif, Symbol), so
// they are asked for by those names; Symbol captions are drawn in the Symbol
// face as stored, which shows them as the Greek letters they mean.

#include <windows.h>

#include "form/main_form.h"

namespace kalmira {

// The layout is drawn in pixels of a 96-dpi screen; on a screen of `dpi` a
// length of the layout is this many of the screen's pixels.
int ScaledToDpi(int length, int dpi);

// The dots per inch of the screen the window is on, as the system tells a
// program that scales itself on every monitor (Windows 10 1607 and later);
// elsewhere the screen's.
int DpiOf(HWND window);

// The font at its pixel height (the em, as the layout gives it) scaled to
// `dpi`. Made once per distinct font and kept for the program's life.
HFONT NativeFont(const Font& font, int dpi = 96);

// A colour of the layout; clWindow is the desktop's colour for the inside of
// fields. Inherited has no value of its own: the caller takes the container's.
COLORREF NativeColour(Colour colour);

// A solid brush of that colour, made once and kept.
HBRUSH SolidBrushOf(COLORREF colour);

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text broken into the lines it is drawn in within a width, as a label
// that wraps shows it: at blanks where the words fit, and within a word only
// where the word alone is wider than the line (a text quoted as typed, a
// long path), which the system's word break would cut off at the edge.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kalmira {

// The lines of `text` in the font selected into `dc`, each at most `width`
// pixels wide (a line holds one character at least). A line break in the
// text ends a line; the blanks a line is broken at are left out.
std::vector<std::wstring> BrokenLines(HDC dc, std::wstring_view text, int width);

}  // namespace kalmira

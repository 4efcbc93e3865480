// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application title, which captions the boxes: taken from the program
// file's own name.

#include <string>
#include <string_view>

namespace kalmira {

// The part after the last path separator, cut at the first period, every
// character after the first in lower case: "C:\Programme\RECHNER.EXE" ->
// "Rechner", "ABC.DEF" -> "Abc", "stoch.neu" -> "stoch".
std::wstring ApplicationTitle(std::wstring_view programFile);

// The title of the running program's file.
std::wstring ApplicationTitle();

}  // namespace kalmira

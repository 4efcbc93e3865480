// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts echoed on kalmira-calc's output stay on their line: a field text may
// hold any character, and a raw line break or escape sequence in it would
// split the transcript or fake a line of its own.

#include <string>
#include <string_view>

namespace kalmira {

// The Windows-1252 text with every control character written as an escape:
// \t, \n, \r for tab, line feed and carriage return, \xHH (two upper-case hex
// digits) for the other codes below 32, for 127 and for the five unassigned
// bytes that stand for C1 controls (0x81, 0x8D, 0x8F, 0x90, 0x9D), and \\ for
// the backslash itself, so that every escape reads back unambiguously.
std::string EscapedText(std::string_view cp1252);

// The same escapes for a UTF-8 text as the user typed it (an argument echoed
// in a usage error): control characters, the C1 controls and every byte that
// is not part of a well-formed UTF-8 sequence as \xHH; the bidirectional
// controls (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) as \uHHHH
// with four upper-case hex digits; every other character as it is.
std::string EscapedUtf8(std::string_view utf8);

}  // namespace kalmira

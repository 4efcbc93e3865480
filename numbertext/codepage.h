// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The core works on 8-bit Windows-1252 texts, as the program always has;
// these convert at the edges (UTF-8 on the command line).

#include <string>
#include <string_view>

namespace kalmira {

// Every character the code page lacks, and every malformed byte, becomes "?".
std::string Cp1252FromUtf8(std::string_view utf8);

std::string Utf8FromCp1252(std::string_view cp1252);

// One Windows-1252 byte as a Unicode code point; the five unassigned bytes map
// to the C1 controls of the same number.
char32_t UnicodeFromCp1252(unsigned char c);

// The Windows-1252 byte of a code point, or '?' if the code page lacks it.
char Cp1252FromUnicode(char32_t u);

}  // namespace kalmira

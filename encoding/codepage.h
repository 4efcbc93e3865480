// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The core works on 8-bit Windows-1252 texts, as the program always has;
// these convert at the edges (UTF-8 on the command line).

#include <cstddef>
#include <string>
#include <string_view>

namespace kalmira {

// One UTF-8 sequence at the start of `text` (not empty): its code point and
// length; for a malformed one, valid is false and length spans its bytes (one
// for a byte that begins no sequence, the bytes seen of a cut-off sequence,
// the whole of an overlong form, a surrogate or a code point past U+10FFFF).
struct Utf8Unit {
    char32_t codePoint;
    std::size_t length;
    bool valid;
};
Utf8Unit NextUtf8Unit(std::string_view text);

// Every character the code page lacks, and every malformed sequence, becomes
// "?".
std::string Cp1252FromUtf8(std::string_view utf8);

std::string Utf8FromCp1252(std::string_view cp1252);

// One Windows-1252 byte as a Unicode code point; the five unassigned bytes map
// to the C1 controls of the same number.
char32_t UnicodeFromCp1252(unsigned char c);

// The Windows-1252 byte of a code point, or '?' if the code page lacks it.
char Cp1252FromUnicode(char32_t u);

}  // namespace kalmira

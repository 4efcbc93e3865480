// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/codepage.h"

namespace kalmira {

namespace {
// Code points of the bytes 0x80 .. 0x9F; the rest of the code page equals
// Latin-1.
constexpr char32_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t UnicodeFromCp1252(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F) return kHighControls[c - 0x80];
    return c;
}

char Cp1252FromUnicode(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    // The five unassigned bytes stand in the table as their own numbers, so U+0081 turns back into
    // 0x81, while U+0080 is in no slot and ends as '?'.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

Utf8Unit NextUtf8Unit(std::string_view s)
{
    // The first byte is read without a length check, so s must not be empty. Unsigned, because a
    // plain char may be negative and would fail the range tests below.
    const auto c = static_cast<unsigned char>(s[0]);
    std::size_t extra;
    char32_t u;
    if (c < 0x80) {
        // 0xC0 and 0xC1 could only begin overlong forms and are refused here, which is why the
        // overlong test below has no case for extra == 1.
        return {c, 1, true};
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        u = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        u = c & 0x07;
    } else {
        return {0, 1, false};
    }
    std::size_t j = 1;
    for (; j <= extra; ++j) {
        // The byte that breaks the sequence is not counted: E2 82 41 gives length 2, and 41 is
        // read next as a character of its own.
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80)
            return {0, j, false};  // cut off: the bytes seen
        u = (u << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    const bool overlong = (extra == 2 && u < 0x800) || (extra == 3 && u < 0x10000);
    const bool invalid = overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF);
    return {invalid ? 0 : u, j, !invalid};
}

std::string Cp1252FromUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        // The length is at least 1 even for a malformed unit, so the loop always ends.
        const Utf8Unit unit = NextUtf8Unit(s);
        out += unit.valid ? Cp1252FromUnicode(unit.codePoint) : '?';
        s.remove_prefix(unit.length);
    }
    return out;
}

std::string Utf8FromCp1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const char32_t u = UnicodeFromCp1252(static_cast<unsigned char>(ch));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes are enough, as the table's largest value is 0x2122. Byte 0x80 is U+20AC
            // and becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}  // namespace kalmira

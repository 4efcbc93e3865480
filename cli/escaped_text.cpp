// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/escaped_text.h"

#include "numbertext/codepage.h"

namespace kalmira {

namespace {

bool IsControl(char32_t u) { return u < 32 || (u >= 127 && u < 160); }

void AppendHexEscape(std::string& out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// The escape of a character that has one (backslash, tab, line feed,
// carriage return, other controls); false for a character shown as it is.
bool AppendEscape(std::string& out, char32_t u, unsigned char byte)
{
    switch (u) {
    case '\\':
        out += "\\\\";
        return true;
    case '\t':
        out += "\\t";
        return true;
    case '\n':
        out += "\\n";
        return true;
    case '\r':
        out += "\\r";
        return true;
    default:
        if (!IsControl(u))
            return false;
        AppendHexEscape(out, byte);
        return true;
    }
}

// The length of the well-formed UTF-8 sequence at the start of `text` and its
// code point, or 0 when the first byte does not begin one (a stray
// continuation byte, an overlong form, a surrogate, a cut-off sequence).
std::size_t Utf8Sequence(std::string_view text, char32_t& u)
{
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t length;
    char32_t least;
    if (b0 < 0x80) {
        u = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, u = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, u = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, u = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        u = (u << 6) | (b & 0x3F);
    }
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string EscapedText(std::string_view cp1252)
{
    std::string out;
    out.reserve(cp1252.size());
    for (const char ch : cp1252) {
        const auto c = static_cast<unsigned char>(ch);
        if (!AppendEscape(out, UnicodeFromCp1252(c), c))
            out += ch;
    }
    return out;
}

std::string EscapedUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t u = 0;
        const std::size_t length = Utf8Sequence(utf8, u);
        if (length == 0) {
            AppendHexEscape(out, static_cast<unsigned char>(utf8[0]));
            utf8.remove_prefix(1);
            continue;
        }
        // A C1 control is two bytes in UTF-8; its escape names the code.
        if (!AppendEscape(out, u, static_cast<unsigned char>(u)))
            out.append(utf8.substr(0, length));
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/escaped_text.h"

#include "encoding/codepage.h"

namespace kalmira {

namespace {

bool IsControl(char32_t u)
{
    return u < 32 || (u >= 127 && u < 160);
}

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
            if (!IsControl(u)) return false;
            AppendHexEscape(out, byte);
            return true;
    }
}

// The characters that reorder the text around them when shown: embeddings
// and overrides (U+202A to U+202E), isolates (U+2066 to U+2069), the
// left-to-right and right-to-left marks and the Arabic letter mark. Shown
// raw, an argument with one could make a message read other than it is.
bool IsBidiControl(char32_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C;
}

void AppendCodePointEscape(std::string& out, char32_t u)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
}

}  // namespace

std::string EscapedText(std::string_view cp1252)
{
    std::string out;
    out.reserve(cp1252.size());
    for (const char ch : cp1252) {
        const auto c = static_cast<unsigned char>(ch);
        if (!AppendEscape(out, UnicodeFromCp1252(c), c)) out += ch;
    }
    return out;
}

std::string EscapedUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Unit unit = NextUtf8Unit(utf8);
        // A malformed sequence byte by byte; a C1 control (two bytes in
        // UTF-8) by its code.
        if (!unit.valid) {
            for (const char byte : utf8.substr(0, unit.length))
                AppendHexEscape(out, static_cast<unsigned char>(byte));
        } else if (IsBidiControl(unit.codePoint)) {
            AppendCodePointEscape(out, unit.codePoint);
        } else if (!AppendEscape(out, unit.codePoint, static_cast<unsigned char>(unit.codePoint))) {
            out.append(utf8.substr(0, unit.length));
        }
        utf8.remove_prefix(unit.length);
    }
    return out;
}

}  // namespace kalmira

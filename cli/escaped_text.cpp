// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/escaped_text.h"

#include "numbertext/codepage.h"

namespace kalmira {

namespace {
bool IsControl(unsigned char c)
{
    const char32_t u = UnicodeFromCp1252(c);
    return u < 32 || (u >= 127 && u < 160);
}
}  // namespace

std::string EscapedText(std::string_view cp1252)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(cp1252.size());
    for (const char ch : cp1252) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (IsControl(c)) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/separator_option.h"

#include <string_view>

#include "numbertext/codepage.h"

namespace kalmira {

std::variant<char, std::string> SeparatorFromArgument(std::string_view utf8)
{
    const std::string cp1252 = Cp1252FromUtf8(utf8);
    if (cp1252.size() != 1)
        return std::string("--sep takes exactly one character");
    const char c = cp1252[0];
    // "?" stands for a character the code page lacks (or a malformed byte).
    if (c == '?' && utf8 != "?")
        return std::string("--sep: the character is not in the Windows-1252 code page");
    const char32_t u = UnicodeFromCp1252(static_cast<unsigned char>(c));
    const bool controlOrBlank = u <= 32 || (u >= 127 && u <= 160);
    if (controlOrBlank || (c >= '0' && c <= '9') || std::string_view("+-Ee#$").find(c) != std::string_view::npos)
        return std::string("--sep cannot be a digit, a blank, a control character, '+', '-', 'E', 'e', '#' or '$'");
    return c;
}

}  // namespace kalmira

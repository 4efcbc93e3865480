// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/separator_option.h"

#include <string_view>

#include "encoding/codepage.h"

namespace kalmira {

std::variant<char, std::string> SeparatorFromArgument(std::string_view utf8)
{
    const std::string cp1252 = Cp1252FromUtf8(utf8);
    if (cp1252.size() != 1) return std::string("--sep nimmt genau ein Zeichen");
    const char c = cp1252[0];
    // "?" is what every character outside the code page and every malformed
    // byte of the arguments turns into, so as a separator it would make them
    // all decimal separators.
    if (c == '?') {
        if (utf8 != "?") return std::string("--sep: das Zeichen fehlt in der Codepage Windows-1252");
        return std::string("--sep kann nicht '?' sein: es steht für jedes Zeichen außerhalb der Codepage");
    }
    const char32_t u = UnicodeFromCp1252(static_cast<unsigned char>(c));
    // The soft hyphen (U+00AD) is invisible where it is not at a line break.
    const bool controlOrBlank = u <= 32 || (u >= 127 && u <= 160) || u == 0xAD;
    if (controlOrBlank || (c >= '0' && c <= '9') ||
        std::string_view("+-Ee#$").find(c) != std::string_view::npos)
        return std::string(
            "--sep kann keine Ziffer, kein Leerzeichen, kein unsichtbares oder Steuerzeichen und nicht '+', "
            "'-', 'E', 'e', '#' oder '$' sein");
    return c;
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/native_text.h"

#include <windows.h>

#include "encoding/codepage.h"

namespace kalmira {

std::wstring WideFromCp1252(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    // Windows-1252 lies within the basic plane: one byte, one UTF-16 unit.
    for (const char c : text) out += static_cast<wchar_t>(UnicodeFromCp1252(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1252FromWide(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += Cp1252FromUnicode(u);
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

}  // namespace kalmira

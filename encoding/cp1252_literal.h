// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every non-ASCII text in the sources is written as it reads, in UTF-8. The
// program's own texts are Windows-1252 (codepage.h); a text meant as one is
// written "Ungültige Gleitkommaoperation"_cp1252 and converted when
// compiling. A character the literal cannot convert (outside ASCII and
// U+00A0..U+00FF) fails the build.

#include <array>
#include <cstddef>

namespace kalmira {

namespace cp1252_literal {

template <std::size_t N>
struct Utf8 {
    char text[N];
    consteval Utf8(const char (&utf8)[N])
    {
        for (std::size_t i = 0; i < N; ++i) text[i] = utf8[i];
    }
};

template <std::size_t N>
struct Converted {
    std::array<char, N> bytes{};
};

template <std::size_t N>
consteval Converted<N> Convert(const Utf8<N>& source)
{
    Converted<N> out;
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const auto c = static_cast<unsigned char>(source.text[i]);
        if (c < 0x80) {
            out.bytes[o++] = static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 2 < N) {
            const auto next = static_cast<unsigned char>(source.text[++i]);
            if ((next & 0xC0) != 0x80) throw "not UTF-8";
            out.bytes[o++] = static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F));
        } else {
            throw "a character Windows-1252 literals do not take";
        }
    }
    out.bytes[o] = '\0';
    return out;
}

template <Utf8 S>
inline constexpr auto kText = Convert(S);

}  // namespace cp1252_literal

// The Windows-1252 bytes of a UTF-8 literal, as a C string of static storage.
template <cp1252_literal::Utf8 S>
consteval const char* operator""_cp1252()
{
    return cp1252_literal::kText<S>.bytes.data();
}

}  // namespace kalmira

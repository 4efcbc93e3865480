// SPDX-License-Identifier: GPL-3.0-or-later
// ScanGanz, GanzAusText and ScanReell.
#include <algorithm>

#include "numbertext/number_texts.h"
#include "numbertext/power_of_ten.h"
#include "numbertext/text_start.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::int32_t Position(std::size_t zeroBasedIndex)
{
    return static_cast<std::int32_t>(zeroBasedIndex + 1);
}

}  // namespace

GanzScan ScanGanz(std::string_view t)
{
    const std::size_t len = t.size();
    // 1. The empty text.
    if (len == 0) return {0, 1};
    // 2. Blanks at the start. 3. One optional sign.
    auto [i, negative] = SkipBlanksAndSign(t);
    // 4. Hexadecimal after "$", "x", "X", "0x" or "0X"; decimal otherwise.
    bool hex = false;
    if (i < len && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < len && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // 5.-7. Digits up to the end of the text, each checked before it is added.
    std::uint32_t v = 0;
    bool anyDigit = false;
    for (; i < len; ++i) {
        const int d = hex ? HexDigit(t[i]) : (IsDecimalDigit(t[i]) ? t[i] - '0' : -1);
        if (d < 0) return {static_cast<std::int32_t>(v), Position(i)};
        if (hex ? v > 0xFFFFFFFu : v > 214748364u) return {static_cast<std::int32_t>(v), Position(i)};
        v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
        anyDigit = true;
    }
    // 8. A text that ended before a digit came.
    if (!anyDigit) return {static_cast<std::int32_t>(v), Position(len)};
    // 6. The decimal range after the last digit.
    if (!hex && v > (negative ? 2147483648u : 2147483647u))
        return {static_cast<std::int32_t>(v), Position(len)};
    // 7. The 32-bit pattern as a signed number; the minus sign negates it
    // with wrap-around.
    const std::uint32_t bits = negative ? 0u - v : v;
    return {static_cast<std::int32_t>(bits), 0};
}

std::int32_t GanzAusText(const std::string& text)
{
    const GanzScan scan = ScanGanz(text);
    if (scan.position != 0) throw KeinIntegerwert(text);
    return scan.value;
}

ReellScan ScanReell(std::string_view t)
{
    const std::size_t len = t.size();
    // 1. The empty text.
    if (len == 0) return {0.0L, 1};
    // 2. Blanks, one optional sign; a text that ends here ended too early.
    auto [i, negative] = SkipBlanksAndSign(t);
    if (i == len) return {0.0L, Position(len)};
    // 3. Digits, accumulated under the system's setting: a digit string too
    // long for extended overflows here.
    extended v = 0.0L;
    const auto addDigit = [&](char c) {
        v = Checked::Mul(v, 10.0L);
        v = Checked::Add(v, static_cast<extended>(c - '0'));
    };
    for (; i < len && IsDecimalDigit(t[i]); ++i) addDigit(t[i]);
    // 4. A point and fraction digits.
    std::int64_t fractionDigits = 0;
    if (i < len && t[i] == '.') {
        ++i;
        for (; i < len && IsDecimalDigit(t[i]); ++i, ++fractionDigits) addDigit(t[i]);
    }
    // 5. The exponent: a letter, an optional sign, at least one digit.
    std::int64_t exponent = 0;
    if (i < len && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < len && (t[i] == '-' || t[i] == '+')) {
            negativeExponent = t[i] == '-';
            ++i;
        }
        if (i == len) return {v, Position(len)};
        if (!IsDecimalDigit(t[i])) return {v, Position(i)};
        // Exponents beyond any representable power scale to inf or 0 all the
        // same; holding them at a billion keeps the arithmetic in range.
        constexpr std::int64_t kExponentCap = 1'000'000'000;
        for (; i < len && IsDecimalDigit(t[i]); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), kExponentCap);
        if (negativeExponent) exponent = -exponent;
    }
    // 6. Nothing may follow.
    if (i < len) return {v, Position(i)};
    // 7. Scale and sign.
    v = ScalePow10<Checked>(v, exponent - fractionDigits);
    if (negative) v = -v;
    return {v, 0};
}

}  // namespace kalmira

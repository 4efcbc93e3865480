// SPDX-License-Identifier: GPL-3.0-or-later
// ReellAlsText, ReellKurzText and GanzAlsText.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numbertext/decimal_exponent.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "numbertext/power_of_ten.h"
#include "x87/fpu_setting.h"
#include "x87/instructions.h"

namespace kalmira {

namespace {

constexpr std::int64_t kTenTo17 = 100000000000000000;
constexpr std::int64_t kTenTo18 = 1000000000000000000;

// Step 3: the 18 leading significant digits of |value| and its decimal
// exponent E (10^(E-1) <= |value| < 10^E).
struct Digits {
    std::string digits;
    int exponent;
};

Digits LeadingDigits(extended magnitude)
{
    int e = DecimalExponent(magnitude);
    const extended scaled = ScalePow10<Checked>(magnitude, 18 - e);
    auto whole = static_cast<std::int64_t>(RoundToWhole(scaled));
    if (whole >= kTenTo18) {
        whole = kTenTo17;
        e += 1;
    }
    // With an exact E the scaled value cannot fall below 10^17 by more than a
    // few units in its last place, which the rounding absorbs; keep the digit
    // count right even so.
    while (whole < kTenTo17) {
        whole *= 10;
        e -= 1;
    }
    std::string digits(18, '0');
    for (int i = 17; i >= 0; --i, whole /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + whole % 10);
    return {digits, e};
}

// Step 4: keep `precision` digits, decided by the first dropped digit alone
// (at precision 18 nothing is dropped).
void RoundToPrecision(Digits& d, int precision)
{
    const bool roundUp = precision < 18 && d.digits[static_cast<std::size_t>(precision)] >= '5';
    d.digits.resize(static_cast<std::size_t>(precision));
    if (roundUp) {
        int i = precision - 1;
        for (; i >= 0; --i) {
            char& c = d.digits[static_cast<std::size_t>(i)];
            if (c != '9') {
                ++c;
                break;
            }
            c = '0';
        }
        if (i < 0) {
            d.digits = "1";
            d.exponent += 1;
        }
    }
    const auto last = d.digits.find_last_not_of('0');
    d.digits.resize(last == std::string::npos ? 1 : last + 1);
}

std::string Scientific(const Digits& d, char separator, int exponentDigits)
{
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) {
        out += separator;
        out.append(d.digits, 1);
    }
    out += 'E';
    const int shown = d.exponent - 1;
    if (shown < 0) out += '-';
    std::string magnitude = GanzAlsText(shown < 0 ? -shown : shown);
    if (exponentDigits >= 0 && exponentDigits <= 4 &&
        magnitude.size() < static_cast<std::size_t>(exponentDigits))
        magnitude.insert(0, static_cast<std::size_t>(exponentDigits) - magnitude.size(), '0');
    return out + magnitude;
}

std::string Fixed(const Digits& d, char separator)
{
    std::string out;
    if (d.exponent <= 0) {
        out = "0";
        out += separator;
        out.append(static_cast<std::size_t>(-d.exponent), '0');
        out += d.digits;
        return out;
    }
    const auto wholeDigits = static_cast<std::size_t>(d.exponent);
    out = d.digits.substr(0, wholeDigits);
    if (out.size() < wholeDigits) out.append(wholeDigits - out.size(), '0');
    if (d.digits.size() > wholeDigits) {
        out += separator;
        out.append(d.digits, wholeDigits);
    }
    return out;
}

}  // namespace

std::string ReellAlsText(extended value, int precision, int exponentDigits)
{
    // No value of the program reaches here as inf or NaN (its arithmetic
    // raises first); these forms only keep the function total.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // 1. Precision 2 .. 18.
    precision = std::clamp(precision, 2, 18);
    // 2. Zero, and everything below the smallest normal extended.
    const extended magnitude = std::fabs(value);
    if (magnitude < LDBL_MIN) return "0";
    // 3. and 4. The digits, rounded to precision.
    Digits d = LeadingDigits(magnitude);
    RoundToPrecision(d, precision);
    // 5. to 7.
    return RoundedDigitsAsText(std::signbit(value), d.digits, d.exponent, precision, exponentDigits);
}

std::string RoundedDigitsAsText(bool negative, const std::string& digits, int exponent, int precision,
                                int exponentDigits)
{
    precision = std::clamp(precision, 2, 18);
    Digits d{digits, exponent};
    const auto last = d.digits.find_last_not_of('0');
    d.digits.resize(last == std::string::npos ? 1 : last + 1);
    // 5. The sign.
    std::string out = negative ? "-" : "";
    // 6. and 7. Scientific or fixed notation.
    const char separator = DecimalSeparator();
    if (d.exponent > precision || d.exponent < -3)
        out += Scientific(d, separator, exponentDigits);
    else
        out += Fixed(d, separator);
    return out;
}

std::string ReellKurzText(extended value)
{
    return ReellAlsText(value, 15, 0);
}

std::string GanzAlsText(std::int32_t value)
{
    std::int64_t v = value;
    const bool negative = v < 0;
    if (negative) v = -v;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v != 0);
    return negative ? "-" + digits : digits;
}

}  // namespace kalmira

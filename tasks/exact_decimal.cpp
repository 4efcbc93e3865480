// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/exact_decimal.h"

#include <algorithm>

#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

BigUnsigned::BigUnsigned(std::uint64_t value)
{
    while (value != 0) {
        limbs.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

BigUnsigned BigUnsigned::PowerOfTen(int exponent)
{
    BigUnsigned r(1);
    const BigUnsigned ten(10);
    for (int i = 0; i < exponent; ++i) r = r * ten;
    return r;
}

void BigUnsigned::Trim()
{
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
}

BigUnsigned BigUnsigned::operator*(const BigUnsigned& other) const
{
    BigUnsigned r;
    r.limbs.assign(limbs.size() + other.limbs.size(), 0);
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < other.limbs.size(); ++j) {
            const std::uint64_t t = std::uint64_t{limbs[i]} * other.limbs[j] + r.limbs[i + j] + carry;
            r.limbs[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.limbs[i + other.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    r.Trim();
    return r;
}

BigUnsigned BigUnsigned::operator+(const BigUnsigned& other) const
{
    BigUnsigned r;
    const std::size_t size = std::max(limbs.size(), other.limbs.size());
    r.limbs.assign(size + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t t = std::uint64_t{i < limbs.size() ? limbs[i] : 0u} +
                                (i < other.limbs.size() ? other.limbs[i] : 0u) + carry;
        r.limbs[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    r.limbs[size] = static_cast<std::uint32_t>(carry);
    r.Trim();
    return r;
}

BigUnsigned BigUnsigned::operator-(const BigUnsigned& other) const
{
    BigUnsigned r = *this;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.limbs.size(); ++i) {
        std::int64_t t = std::int64_t{r.limbs[i]} - (i < other.limbs.size() ? other.limbs[i] : 0u) - borrow;
        borrow = t < 0 ? 1 : 0;
        if (t < 0) t += std::int64_t{1} << 32;
        r.limbs[i] = static_cast<std::uint32_t>(t);
    }
    r.Trim();
    return r;
}

int Compare(const BigUnsigned& a, const BigUnsigned& b)
{
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;)
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

namespace {

// The digits and decimal exponent of a text ReellAlsText wrote: an
// optional "-", digits with at most one separator, an optional exponent
// "E+12" / "E-5".
DecimalFraction FromText(const std::string& text, char separator)
{
    BigUnsigned digits;
    const BigUnsigned ten(10);
    int scale = 0;
    bool afterSeparator = false;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
        if (text[i] == separator) {
            afterSeparator = true;
            continue;
        }
        digits = digits * ten + BigUnsigned(static_cast<std::uint64_t>(text[i] - '0'));
        if (afterSeparator) ++scale;
    }
    int exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    // digits * 10^(exponent - scale).
    scale -= exponent;
    if (scale < 0) {
        digits = digits * BigUnsigned::PowerOfTen(-scale);
        scale = 0;
    }
    return {digits, scale};
}

}  // namespace

DecimalFraction TypedDecimal(extended value)
{
    const char separator = DecimalSeparator();
    for (int precision = 1; precision <= 18; ++precision) {
        const std::string text = ReellAlsText(value, precision, 0);
        try {
            if (ReellAusText(text) == value) return FromText(text, separator);
        } catch (const EConvertError&) {
            // A text the scan refuses (beyond its range) is no candidate.
        }
        ClearFaultFlags();
    }
    return FromText(ReellAlsText(value, 18, 0), separator);
}

}  // namespace kalmira::tasks

// SPDX-License-Identifier: GPL-3.0-or-later
// ReellAusText: the field text to extended, as the calculation run reads it.
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "numbertext/power_of_ten.h"
#include "numbertext/text_start.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Steps 2 to 8; false for a text of the wrong form. Faults are left in the
// flags for the caller.
bool ParseReell(const std::string& t, char separator, extended& value)
{
    const std::size_t len = t.size();
    // 2. Blanks, one optional sign.
    auto [i, negative] = SkipBlanksAndSign(t);
    // 3. Digits: v := v * 10 + digit, each operation rounded.
    extended v = 0.0L;
    Pin(v);
    bool digitOrSeparator = false;
    const auto addDigit = [&](char c) {
        v = Unchecked::Mul(v, 10.0L);
        v = Unchecked::Add(v, static_cast<extended>(c - '0'));
        digitOrSeparator = true;
    };
    for (; i < len && IsDecimalDigit(t[i]); ++i) addDigit(t[i]);
    // 4. The separator and fraction digits.
    std::int64_t fractionDigits = 0;
    if (i < len && t[i] == separator) {
        ++i;
        digitOrSeparator = true;
        for (; i < len && IsDecimalDigit(t[i]); ++i, ++fractionDigits) addDigit(t[i]);
    }
    // 5. At least a digit or the separator.
    if (!digitOrSeparator) return false;
    // 6. The exponent; its digits may be missing. Reading stops once the number
    // has reached 500, so the largest exponent that reads is 4999 and a longer
    // one leaves a digit behind that step 7 refuses.
    std::int64_t exponent = 0;
    if (i < len && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < len && (t[i] == '+' || t[i] == '-')) {
            negativeExponent = t[i] == '-';
            ++i;
        }
        for (; i < len && IsDecimalDigit(t[i]) && exponent < 500; ++i)
            exponent = exponent * 10 + (t[i] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    // 7. Blanks, then the end of the text.
    while (i < len && t[i] == ' ') ++i;
    if (i != len) return false;
    // 8. Scale and sign.
    v = ScalePow10<Unchecked>(v, exponent - fractionDigits);
    if (negative) v = -v;
    value = v;
    return true;
}

}  // namespace

extended ReellAusText(const std::string& text)
{
    const char separator = DecimalSeparator();
    extended value = 0.0L;
    bool accepted;
    {
        // 1. and 10.: all faults silent meanwhile, the caller's setting and
        // flags back afterwards.
        SilentFaults silent;
        accepted = ParseReell(text, separator, value);
        // 9. An overflow or invalid operation anywhere refuses the text;
        // underflow is accepted.
        if (accepted && silent.Faulted(value)) accepted = false;
    }
    if (!accepted) throw KeinGleitkommawert(text);
    return value;
}

}  // namespace kalmira

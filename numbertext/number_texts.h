// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading numbers from field texts and writing numbers as texts.
// Texts are Windows-1252 byte strings; a "blank" is the space character only.

#include <cstdint>
#include <string>
#include <string_view>

#include "x87/extended.h"

namespace kalmira {

// A scan's answer: the value and the 1-based position at which the text stops
// being a number (its length + 1 if it ends too early), 0 for a valid text.
// Alongside an error the value is just the digits read so far.
struct GanzScan {
    std::int32_t value;
    std::int32_t position;
};
struct ReellScan {
    extended value;
    std::int32_t position;
};

// Blanks, a sign, decimal digits or "$"/"x"/"0x" and hexadecimal digits;
// nothing after. Raises nothing.
GanzScan ScanGanz(std::string_view text);

// ScanGanz, or EConvertError "'%s' ist kein gültiger Integerwert".
std::int32_t GanzAusText(const std::string& text);

// Blanks, a sign, digits with the locale's separator, an exponent, blanks;
// EConvertError "'%s' ist kein gültiger Gleitkommawert" otherwise. Runs with
// every floating-point fault silent: an overflow refuses the text.
extended ReellAusText(const std::string& text);

// Like ReellAusText but with "." as the only separator and no blanks at the
// end; reports through the position. Raises EOverflow if the digits or the
// scaling leave the range of extended.
ReellScan ScanReell(std::string_view text);

// General format: `precision` significant digits (clamped to 2..18), fixed or
// scientific notation, the locale's separator; exponentDigits 0..4 pads the
// exponent with zeros, anything else sets no minimum.
std::string ReellAlsText(extended value, int precision, int exponentDigits);

// ReellAlsText's steps after the rounding, for digits rounded elsewhere (a
// value rounded once from its exact digits): `digits` the significant digits
// (at most `precision`; trailing zeros are dropped), the value
// 0.digits * 10^exponent, 10^(exponent - 1) <= value < 10^exponent. The same
// sign, notation, separator and exponent as ReellAlsText.
std::string RoundedDigitsAsText(bool negative, const std::string& digits, int exponent, int precision,
                                int exponentDigits);

// ReellAlsText(value, 15, 0), the form used inside messages.
std::string ReellKurzText(extended value);

// Decimal digits, "-" for negative values.
std::string GanzAlsText(std::int32_t value);

}  // namespace kalmira

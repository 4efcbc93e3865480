// SPDX-License-Identifier: GPL-3.0-or-later
// ReellAlsText on any extended value, read back with ReellAusText.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "numbertext/decimal_exponent.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

using namespace kalmira;

namespace {

// An extended from ten bytes, with the integer bit as the format requires it
// (set for normal numbers, clear for denormals), so that no unnormal, which
// no arithmetic ever produces, is formed.
extended ValueFrom(const std::uint8_t* bytes)
{
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    const bool normal = (signAndExponent & 0x7FFF) != 0 && (signAndExponent & 0x7FFF) != 0x7FFF;
    if (normal || (signAndExponent & 0x7FFF) == 0x7FFF)
        significand |= std::uint64_t{1} << 63;
    else
        significand &= ~(std::uint64_t{1} << 63);
    unsigned char raw[sizeof(extended)] = {};
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signAndExponent, 2);
    extended v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

// The form of a general-format text: an optional "-", digits, optionally the
// separator and more digits, optionally "E", an optional "-" and digits.
bool WellFormed(const std::string& t, char separator)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > start;
    };
    if (i < t.size() && t[i] == '-') ++i;
    if (!digits()) return false;
    if (i < t.size() && t[i] == separator) {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && t[i] == 'E') {
        ++i;
        if (i < t.size() && t[i] == '-') ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 13) return 0;
    const extended v = ValueFrom(data);
    const int precision = static_cast<int>(data[10] % 24) - 2;       // also outside 2..18
    const int exponentDigits = static_cast<int>(data[11] % 12) - 3;  // also negative
    const char separator = (data[12] & 1) ? ',' : '.';
    SetDecimalSeparator(separator);
    EstablishFloatingPointSetting();
    if (!std::isfinite(v)) return 0;

    // Any finite value is written without an error, in the general format.
    const std::string text = ReellAlsText(v, precision, exponentDigits);
    FUZZ_CHECK(WellFormed(text, separator), "general format");

    // For a finite normal v well inside the range, 15 digits read back with
    // ReellAusText differ from v by at most about half a unit in the 15th
    // digit: the digits are rounded to 18 places first and then to 15, which
    // can add half a unit of the 18th digit (and the scaling before it a few
    // units in v's last bit), and the reading rounds a few times more (each
    // at most 2^-64 of v; 2^-60 allows for all of them).
    const extended magnitude = std::fabs(v);
    if (magnitude >= 1e-4900L && magnitude <= 1e4900L) {
        const std::string shortText = ReellKurzText(v);
        extended back = 0.0L;
        try {
            back = ReellAusText(shortText);
        } catch (const EConvertError&) {
            FUZZ_CHECK(false, "ReellAusText reads what ReellKurzText wrote");
        }
        const int e = DecimalExponent(magnitude);
        const extended halfUnit = 0.5L * std::pow(10.0L, static_cast<extended>(e - 15));
        const extended reading = magnitude * 0x1p-60L;
        FUZZ_CHECK(std::fabs(back - v) <= halfUnit * (1.0L + 1.01e-3L) + reading,
                   "read back within half a unit of digit 15");
    }
    EstablishFloatingPointSetting();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the core tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/meldung.h"
#include "numbertext/decimal_separator.h"
#include "x87/extended.h"

namespace kalmira::test {

// Pins the decimal separator for one test and puts the old one back.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : previous(DecimalSeparator()) { SetDecimalSeparator(separator); }
    ~SeparatorScope() { SetDecimalSeparator(previous); }

private:
    char previous;
};

// Records every Meldung text instead of showing it.
class MeldungRecorder {
public:
    MeldungRecorder() : scope([this](const std::string& text) { texts.push_back(text); }) {}
    std::vector<std::string> texts;

private:
    ScopedMeldungSink scope;
};

// An extended from its sign/exponent word and significand, both in hex, as
// the oracle files write them.
inline extended FromBits(const std::string& signAndExponent, const std::string& significand)
{
    const auto se = static_cast<std::uint16_t>(std::stoul(signAndExponent, nullptr, 16));
    const std::uint64_t m = std::stoull(significand, nullptr, 16);
    unsigned char raw[sizeof(extended)] = {};
    std::memcpy(raw, &m, 8);
    std::memcpy(raw + 8, &se, 2);
    extended v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

// The same 80 bits (the rest of the 16 bytes is padding).
inline bool SameBits(extended a, extended b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

}  // namespace kalmira::test

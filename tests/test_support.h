// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the core tests.

#include <string>
#include <vector>

#include "common/meldung.h"
#include "numbertext/decimal_separator.h"

namespace kalmira::test {

// Pins the decimal separator for one test and puts the old one back.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : previous(DecimalSeparator())
    {
        SetDecimalSeparator(separator);
    }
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

// Windows-1252 umlauts as they stand in the program's texts.
inline const std::string kUe = "\xFC";
inline const std::string kSz = "\xDF";

}  // namespace kalmira::test

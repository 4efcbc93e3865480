// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/task_lines.h"

#include "encoding/codepage.h"
#include "numbertext/number_texts.h"

namespace kalmira::tasks {

std::string WholeText(std::int64_t value)
{
    const bool negative = value < 0;
    // Through the unsigned value, so that the most negative int64 has one.
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v != 0);
    return negative ? "-" + digits : digits;
}

std::string IntegerSetText(std::int64_t a, std::int64_t b)
{
    if (a > b) return "∅";
    if (a == b) return "{" + WholeText(a) + "}";
    if (b == a + 1) return "{" + WholeText(a) + "; " + WholeText(b) + "}";
    return "{" + WholeText(a) + "; …; " + WholeText(b) + "}";
}

std::string RealText(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 12, 11));
}

std::string ProbabilityText(const questions::Probability& p)
{
    return Utf8FromCp1252(p.text);
}

}  // namespace kalmira::tasks

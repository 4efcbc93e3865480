// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every number text may begin with: blanks (the space character only),
// then one optional sign. Shared by the scans and ReellAusText.

#include <cstddef>
#include <string_view>

namespace kalmira {

struct TextStart {
    std::size_t next;  // index of the first character after blanks and sign
    bool negative;
};

inline TextStart SkipBlanksAndSign(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    return {i, negative};
}

inline bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace kalmira

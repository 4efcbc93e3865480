// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/decimal_separator.h"

#include <atomic>

namespace kalmira {

namespace {
std::atomic<char> separator{'.'};
}  // namespace

char DecimalSeparator()
{
    const char runs = ThisThreadsRun().separator;
    return runs != 0 ? runs : separator.load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char s)
{
    separator.store(s, std::memory_order_relaxed);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/decimal_separator.h"

#include <atomic>
#include <string>

#include "numbertext/codepage.h"
#include "platform/platform.h"

namespace kalmira {

namespace {
std::atomic<char> separator{'.'};
thread_local char runSeparator = 0;  // 0: no run on this thread
}  // namespace

char DecimalSeparator() { return runSeparator != 0 ? runSeparator : separator.load(std::memory_order_relaxed); }

RunSeparator::RunSeparator(char s) : previous(runSeparator) { runSeparator = s; }

RunSeparator::~RunSeparator() { runSeparator = previous; }

void SetDecimalSeparator(char s) { separator.store(s, std::memory_order_relaxed); }

char LocaleDecimalSeparator()
{
    // A separator that is not exactly one character in Windows-1252 cannot
    // serve.
    const std::string cp1252 = Cp1252FromUtf8(platform::UserDecimalSeparatorUtf8());
    if (cp1252.size() != 1 || cp1252 == "?")
        return '.';
    return cp1252[0];
}

void ReadDecimalSeparatorFromLocale() { SetDecimalSeparator(LocaleDecimalSeparator()); }

}  // namespace kalmira

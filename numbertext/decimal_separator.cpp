// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <string>

#include "numbertext/codepage.h"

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
    // A locale object of our own, so the process-wide C locale (which
    // everything else relies on) stays untouched.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return '.';
    const std::string radix = nl_langinfo_l(RADIXCHAR, loc);
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    // The answer is in the locale's own character set; a separator that is not
    // exactly one character in Windows-1252 cannot serve.
    const std::string cp1252 = codeset == "UTF-8" ? Cp1252FromUtf8(radix) : radix;
    if (cp1252.size() != 1 || cp1252 == "?")
        return '.';
    return cp1252[0];
}

void ReadDecimalSeparatorFromLocale() { SetDecimalSeparator(LocaleDecimalSeparator()); }

}  // namespace kalmira

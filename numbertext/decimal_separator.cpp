// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/decimal_separator.h"

#include <atomic>

namespace kalmira {

namespace {
std::atomic<char> separator{'.'};
thread_local char runSeparator = 0;  // 0: no run on this thread
}  // namespace

char DecimalSeparator() { return runSeparator != 0 ? runSeparator : separator.load(std::memory_order_relaxed); }

RunSeparator::RunSeparator(char s) : previous(runSeparator) { runSeparator = s; }

RunSeparator::~RunSeparator() { runSeparator = previous; }

void SetDecimalSeparator(char s) { separator.store(s, std::memory_order_relaxed); }

}  // namespace kalmira

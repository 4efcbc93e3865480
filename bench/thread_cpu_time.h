// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calling thread's CPU time: what the benchmark times on one core, as it
// does not count the turns other programs take on a loaded machine.

#include <time.h>

namespace kalmira::bench {

inline double ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace kalmira::bench

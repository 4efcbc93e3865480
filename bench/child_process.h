// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This benchmark run again as a child process, for figures that must come
// from a fresh process: the peak memory of one case, one-core timings with no
// thread left over from an earlier case.

#include <string>
#include <vector>

namespace kalmira::bench {

struct ChildResult {
    bool succeeded = false;  // exited with 0
    std::string output;      // its standard output
    long maxRssKiB = 0;      // its peak resident memory
};

ChildResult RunSelf(const std::vector<std::string>& arguments);

}  // namespace kalmira::bench

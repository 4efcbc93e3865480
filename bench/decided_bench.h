// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira_bench --decided [SAMPLES]: the decision per result, in process.

namespace kalmira::bench {

// Prints the tables (Markdown) and returns the exit code.
int DecidedBench(int samples);

}  // namespace kalmira::bench

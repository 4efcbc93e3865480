// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira_bench --outputs [SAMPLES]: every probability output of the run and
// every question, in process on one thread, over random typical and extreme
// parameter sets from a fixed seed, beside R's functions (libRmath) on the
// same sets in the same run; then the defined loops at 10^7 counted operations.

namespace kalmira::bench {

// Prints the tables (Markdown) and returns the exit code; SAMPLES 0 prints
// the loops at 10^7 counted operations alone.
int OutputsBench(int samples);

}  // namespace kalmira::bench

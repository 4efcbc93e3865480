// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira_bench --decided [SAMPLES]: the decision per result, in process.
// kalmira_bench --decided-one term|sum|wide-sum N K P: one binomial decision
// (without the loop), or the wide stage's sum alone, for counting its
// instructions with callgrind.

namespace kalmira::bench {

// Prints the tables (Markdown) and returns the exit code.
int DecidedBench(int samples);
// Decides BinomVert (term) or BinomVertSumme (sum) once, or evaluates the
// wide stage's sum, P a field text with a comma; prints how and the text.
int DecidedOne(const char* output, const char* n, const char* k, const char* p);

}  // namespace kalmira::bench

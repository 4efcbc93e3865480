// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heavy cumulative cases the benchmark times: each with its kernel, its
// plain loop, the work it needs and the fields that make kalmira-calc run it.

#include <functional>
#include <string>
#include <vector>

#include "bench/needed_work.h"
#include "x87/extended.h"

namespace kalmira::bench {

struct BenchCase {
    std::string name;  // as the call reads, e.g. "BinomVertSumme(20000,10000,0.3)"
    std::string key;   // for the command line, e.g. "binom-20000"
    std::function<extended()> fast;
    std::function<extended()> plain;
    std::function<NeededWork(const Latencies&)> work;
    // kalmira-calc's FIELD=TEXT arguments, with a decimal comma (--sep=,).
    std::vector<std::string> fields;
};

std::vector<BenchCase> BenchCases();

// The case with this key, or nullptr.
const BenchCase* FindCase(const std::vector<BenchCase>& cases, const std::string& key);

}  // namespace kalmira::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cumulative sums computed ahead and added in order.
//
// Every term of a cumulative function is a complete call without state, so
// terms can be computed in any order and on any core, as long as what the
// user sees happens as in a plain loop: each term's messages, then its fault
// (which ends the sum) or its addition to the sum, term after term in
// increasing order. Terms are therefore computed block by block on all cores,
// with messages captured and faults recorded instead of raised, and each block
// is replayed in order on the calling thread while the cores already compute
// the next ones.

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/helper_threads.h"
#include "x87/extended.h"

namespace kalmira {

enum class Fault : std::uint8_t { None, Invalid, ZeroDivide, Overflow };

// Clears the flags and throws the fault's error.
[[noreturn]] void Raise(Fault fault);

// A term computed ahead: the messages it shows, then its fault or its value.
struct TermOutcome {
    std::vector<std::string> meldungen;
    Fault fault = Fault::None;
    extended value = 0.0L;
};

// Runs `term` (a plain, checked computation) with its messages captured and
// its first fault recorded instead of raised.
TermOutcome Captured(const std::function<extended()>& term);

// The terms [from, to) of one block: the value of every plain term, and the
// outcome of the few terms with messages or faults, by index.
struct Block {
    std::int64_t from = 0;
    std::span<extended> values;  // in storage the sum keeps for its blocks
    std::vector<std::pair<std::int64_t, TermOutcome>> exceptional;
    std::mutex lock;  // parts of a block run on several threads

    // Keeps a term computed by the plain function: as a value if it showed
    // nothing and did not fault.
    void Store(std::int64_t i, TermOutcome outcome)
    {
        if (outcome.meldungen.empty() && outcome.fault == Fault::None) {
            values[static_cast<std::size_t>(i - from)] = outcome.value;
            return;
        }
        std::lock_guard guard(lock);
        exceptional.emplace_back(i, std::move(outcome));
    }
    void Value(std::int64_t i, extended v) { values[static_cast<std::size_t>(i - from)] = v; }
};

// Computes the terms [from, to) into the block (values already sized) on the
// calling thread. Called on any thread, for disjoint parts of a block at the
// same time, and has no side effects.
using BlockKernel = std::function<void(std::int64_t from, std::int64_t to, Block& block)>;

// The work of the terms first .. i - 1, in any unit, for a progress that
// follows the work rather than the count of terms.
using WorkBefore = std::function<double(std::int64_t i)>;

// s := start; for i = first .. last, in increasing order: the term's
// messages, its fault, s := s + value. passesPerTerm (about how many
// arithmetic steps one term takes) or, when given, workBefore measures the
// work, which sizes the blocks and their parts. A sum of little work runs on
// this thread alone; a larger one also on this thread's helper threads (or a
// set of its own), which compute the next blocks while this thread adds the
// current one in order. Polls for cancellation and reports progress between
// blocks (by work if workBefore is given, else by terms). A part of a block
// that a helper computes holds at least termsPerPart terms where the block
// has them (more than the default for kernels that gain from many terms
// together).
extended SumInOrder(std::int64_t first, std::int64_t last, double passesPerTerm, const BlockKernel& kernel,
                    const WorkBefore& workBefore = nullptr, extended start = 0.0L,
                    std::int64_t termsPerPart = 24);

}  // namespace kalmira

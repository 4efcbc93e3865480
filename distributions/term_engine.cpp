// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/term_engine.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include "common/meldung.h"
#include "common/run_control.h"
#include "numbertext/errors.h"
#include "numbertext/fpu_setting.h"

namespace kalmira {

namespace {

// Blocks grow from one term, so a fault or a message in the first terms shows
// at once, to about this many passes, a few milliseconds of work.
constexpr double kPassesPerBlock = 3e7;
// ... but no more terms than keep the block's values (16 bytes each) in a
// core's cache between being computed and being added.
constexpr std::int64_t kMaxTermsPerBlock = 1 << 16;

unsigned Cores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : std::min(n, 64u);
}

void AddTerm(extended& s, const TermOutcome& outcome)
{
    for (const std::string& text : outcome.meldungen)
        Meldung(text);
    if (outcome.fault != Fault::None)
        Raise(outcome.fault);
    s = Checked::Add(s, outcome.value);
}

// Adds the block's terms to s in increasing order. A block without messages
// or faults is added without a check per addition: the flags are read once at
// the end, and only if an addition faulted is the block added again with
// checks, which raise at the faulting addition.
void AddBlock(extended& s, const Block& block, std::int64_t to)
{
    if (block.exceptional.empty()) {
        ClearFaultFlags();
        extended fast = s;
        Pin(fast);
        for (const extended v : block.values)
            fast = Unchecked::Add(fast, v);
        if (!FaultedBy(fast)) {
            s = fast;
            return;
        }
        ClearFaultFlags();
    }
    auto next = block.exceptional.begin();
    for (std::int64_t i = block.from; i < to; ++i) {
        if (next != block.exceptional.end() && next->first == i) {
            AddTerm(s, next->second);
            ++next;
        } else {
            s = Checked::Add(s, block.values[static_cast<std::size_t>(i - block.from)]);
        }
    }
}

}  // namespace

void Raise(Fault fault)
{
    ClearFaultFlags();
    switch (fault) {
    case Fault::Invalid:
        throw EInvalidOp();
    case Fault::ZeroDivide:
        throw EZeroDivide();
    case Fault::Overflow:
    case Fault::None:
        break;
    }
    throw EOverflow();
}

TermOutcome Captured(const std::function<extended()>& term)
{
    TermOutcome outcome;
    MeldungCapture capture(outcome.meldungen);
    // A fast path that gave up may have left its flags behind.
    ClearFaultFlags();
    try {
        outcome.value = term();
    } catch (const EInvalidOp&) {
        outcome.fault = Fault::Invalid;
    } catch (const EZeroDivide&) {
        outcome.fault = Fault::ZeroDivide;
    } catch (const EOverflow&) {
        outcome.fault = Fault::Overflow;
    }
    ClearFaultFlags();
    return outcome;
}

void ForEachPart(std::int64_t from, std::int64_t to, const std::function<void(std::int64_t, std::int64_t)>& part)
{
    const std::int64_t count = to - from;
    const auto parts = static_cast<std::int64_t>(std::min<std::int64_t>(Cores(), std::max<std::int64_t>(count, 1)));
    if (parts <= 1) {
        part(from, to);
        return;
    }
    RunControl* control = CurrentRunControl();
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](std::int64_t a, std::int64_t b, bool helper) {
        try {
            if (helper)
                EstablishFloatingPointSetting();
            ScopedRunControl scope(control);
            part(a, b);
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (std::int64_t p = 1; p < parts; ++p)
        helpers.emplace_back(run, from + count * p / parts, from + count * (p + 1) / parts, true);
    run(from, from + count / parts, false);
    for (auto& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

extended SumInOrder(std::int64_t first, std::int64_t last, double passesPerTerm, const BlockKernel& kernel,
                    const WorkBefore& workBefore)
{
    extended s = 0.0L;
    if (last < first)
        return s;
    const auto maxTerms = static_cast<std::int64_t>(
        std::clamp(kPassesPerBlock / std::max(passesPerTerm, 1.0), 1.0, static_cast<double>(kMaxTermsPerBlock)));
    const auto done = [&](std::int64_t to) {
        if (workBefore) {
            const double all = workBefore(last + 1);
            return all > 0.0 ? workBefore(to) / all : 1.0;
        }
        return static_cast<double>(to - first) / (static_cast<double>(last - first) + 1.0);
    };
    std::int64_t size = 1;
    Block block;
    for (std::int64_t from = first; from <= last;) {
        PollCancel();
        const std::int64_t to = std::min(last + 1, from + size);
        block.from = from;
        // Every kernel writes every value of its block, so no clearing is
        // needed, and the storage is reused from block to block.
        block.values.resize(static_cast<std::size_t>(to - from));
        block.exceptional.clear();
        kernel(from, to, block);
        std::sort(block.exceptional.begin(), block.exceptional.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        AddBlock(s, block, to);
        ReportFraction(done(to));
        from = to;
        size = std::min(size * 2, maxTerms);
    }
    return s;
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "distributions/term_engine.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "common/meldung.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/errors.h"
#include "x87/fpu_setting.h"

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
    for (const std::string& text : outcome.meldungen) Meldung(text);
    if (outcome.fault != Fault::None) Raise(outcome.fault);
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
        for (const extended v : block.values) fast = Unchecked::Add(fast, v);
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

HelperThreads::HelperThreads()
{
    const unsigned wanted = Cores() - 1;
    for (unsigned i = 0; i < wanted; ++i) {
        std::optional<std::thread> thread = TryStartThread([this, i] { Serve(i); });
        if (!thread) break;  // the system has no more threads for us: go on with those started
        threads.push_back(std::move(*thread));
    }
}

HelperThreads::~HelperThreads()
{
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    work.notify_all();
    for (std::thread& t : threads) t.join();
}

void HelperThreads::Serve(std::size_t index)
{
    std::uint64_t seen = 0;
    std::unique_lock guard(lock);
    for (;;) {
        work.wait(guard, [&] { return stopping || generation != seen; });
        if (stopping) return;
        seen = generation;
        // Helper `index` takes part index + 1; helpers beyond the parts idle.
        if (index + 1 >= parts) continue;
        const auto* current = job;
        guard.unlock();
        (*current)(index + 1);
        guard.lock();
        if (--running == 0) ended.notify_all();
    }
}

void HelperThreads::Run(std::size_t count, const std::function<void(std::size_t)>& each)
{
    {
        std::lock_guard guard(lock);
        job = &each;
        parts = count;
        running = count - 1;
        ++generation;
    }
    work.notify_all();
    each(0);
    std::unique_lock guard(lock);
    ended.wait(guard, [&] { return running == 0; });
    job = nullptr;
}

namespace {
thread_local HelperThreads* currentHelpers = nullptr;
thread_local bool helpersBusy = false;
}  // namespace

HelperThreads* CurrentHelperThreads()
{
    return currentHelpers;
}

ScopedHelperThreads::ScopedHelperThreads(HelperThreads* helpers) : previous(currentHelpers)
{
    currentHelpers = helpers;
}

ScopedHelperThreads::~ScopedHelperThreads()
{
    currentHelpers = previous;
}

void ForEachPart(std::int64_t from, std::int64_t to,
                 const std::function<void(std::int64_t, std::int64_t)>& part)
{
    const std::int64_t count = to - from;
    HelperThreads* helpers = helpersBusy ? nullptr : currentHelpers;
    const std::int64_t threads = helpers != nullptr ? static_cast<std::int64_t>(helpers->Count()) + 1 : 1;
    const std::int64_t parts = std::min(threads, std::max<std::int64_t>(count, 1));
    if (parts <= 1) {
        part(from, to);
        return;
    }
    // The helpers compute as part of this thread's run.
    RunControl* control = CurrentRunControl();
    const char separator = DecimalSeparator();
    std::exception_ptr failure;
    std::mutex failureLock;
    const std::function<void(std::size_t)> job = [&](std::size_t p) {
        try {
            const auto i = static_cast<std::int64_t>(p);
            if (p != 0) EstablishFloatingPointSetting();
            ScopedRunControl scope(control);
            RunSeparator runSeparator(separator);
            part(from + count * i / parts, from + count * (i + 1) / parts);
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    helpersBusy = true;
    helpers->Run(static_cast<std::size_t>(parts), job);
    helpersBusy = false;
    if (failure) std::rethrow_exception(failure);
}

extended SumInOrder(std::int64_t first, std::int64_t last, double passesPerTerm, const BlockKernel& kernel,
                    const WorkBefore& workBefore, extended start)
{
    extended s = start;
    if (last < first) return s;
    // The run's helper threads, or a set for this sum alone.
    std::optional<HelperThreads> own;
    std::optional<ScopedHelperThreads> ownScope;
    if (CurrentHelperThreads() == nullptr) {
        own.emplace();
        ownScope.emplace(&*own);
    }
    const auto maxTerms = static_cast<std::int64_t>(std::clamp(kPassesPerBlock / std::max(passesPerTerm, 1.0),
                                                               1.0, static_cast<double>(kMaxTermsPerBlock)));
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
        ForEachPart(from, to, [&](std::int64_t a, std::int64_t b) { kernel(a, b, block); });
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

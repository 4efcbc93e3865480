// SPDX-License-Identifier: GPL-3.0-or-later
#include "kernels/term_engine.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "common/meldung.h"
#include "common/run_control.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Blocks grow from one term, so a fault or a message in the first terms shows
// at once, to about this many passes, a few milliseconds of work.
constexpr double kPassesPerBlock = 3e7;
// ... but no more terms than keep the values of the blocks in flight (16
// bytes each) in a core's cache between being computed and being added.
constexpr std::int64_t kMaxTermsPerBlock = 1 << 14;
// A sum of less work than this, a few tens of microseconds, is done before a
// helper thread would have started or woken: it runs on the calling thread.
constexpr double kPassesWorthHelpers = 1e5;
// A block is handed out in parts of about this much work, taken one at a time
// by whichever thread is free, so the threads end a block together and wait
// at most one part, a few tenths of a millisecond, for each other.
constexpr double kPassesPerPart = 1e6;
constexpr std::int64_t kMaxPartsPerBlock = 64;
// Blocks and parts hold at least this many terms where the sum has them, and
// begin at multiples of it, so that kernels that compute four, six or eight
// terms side by side find their lanes full.
constexpr std::int64_t kTermsSideBySide = 24;
// Blocks computed or added at the same time: the one being added and those
// computed ahead of it. Bounds the memory to this many blocks.
constexpr std::size_t kBlocksInFlight = 4;

void AddTerm(extended& s, const TermOutcome& outcome)
{
    for (const std::string& text : outcome.meldungen) Meldung(text);
    if (outcome.fault != Fault::None) Raise(outcome.fault);
    s = Checked::Add(s, outcome.value);
}

// Adds the block's terms before `to` to s in increasing order. A block without messages
// or faults is added without a check per addition: the flags are read once at
// the end, and only if an addition faulted is the block added again with
// checks, which raise at the faulting addition.
void AddBlock(extended& s, const Block& block, std::int64_t to)
{
    if (block.exceptional.empty()) {
        ClearFaultFlags();
        extended fast = s;
        Pin(fast);
        for (const extended v : block.values.first(static_cast<std::size_t>(to - block.from)))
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

namespace {

// The work of the terms first .. i - 1 in passes: by workBefore if given,
// else passesPerTerm a term; every term counts at least its addition, so the
// work grows with every term.
class TermWork {
public:
    TermWork(std::int64_t first, double passesPerTerm, const WorkBefore& workBefore)
        : first(first),
          passesPerTerm(std::max(passesPerTerm, 1.0)),
          workBefore(workBefore),
          base(workBefore ? workBefore(first) : 0.0)
    {
    }

    double Before(std::int64_t i) const
    {
        const auto terms = static_cast<double>(i - first);
        return workBefore ? workBefore(i) - base + terms : terms * passesPerTerm;
    }

    // The first index e in (from, limit] with Before(e) >= goal, or limit.
    std::int64_t EndOfWork(std::int64_t from, std::int64_t limit, double goal) const
    {
        std::int64_t low = from + 1;
        std::int64_t high = limit;
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (Before(middle) >= goal)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

private:
    std::int64_t first;
    double passesPerTerm;
    const WorkBefore& workBefore;
    double base;
};

// The blocks of the sum one after the other: the first holds one term, each
// next about twice the work of the one before, up to kPassesPerBlock and
// kMaxTermsPerBlock.
class BlockSizes {
public:
    BlockSizes(std::int64_t first, std::int64_t last, const TermWork& work)
        : next(first), last(last), work(work)
    {
    }

    bool Done() const { return next > last; }
    // Where the next block starts.
    std::int64_t From() const { return next; }

    // The next block's end (one past its last term).
    std::int64_t Next()
    {
        const std::int64_t from = next;
        const std::int64_t limit = std::min(last + 1, from + kMaxTermsPerBlock);
        const double goal = work.Before(from) + std::min(kPassesPerBlock, 2.0 * previousWork);
        next = previousWork == 0.0 ? from + 1 : work.EndOfWork(from, limit, goal);
        if (next - from >= 2 * kTermsSideBySide && next < limit)
            next = from + (next - from) / kTermsSideBySide * kTermsSideBySide;
        previousWork = work.Before(next) - work.Before(from);
        return next;
    }

private:
    std::int64_t next;
    std::int64_t last;
    const TermWork& work;
    double previousWork = 0.0;
};

// A block in flight: its terms, the parts it is computed in, and how far.
struct Slot {
    Block block;
    std::int64_t to = 0;
    std::vector<std::int64_t> bounds;  // part j is [bounds[j], bounds[j + 1])
    std::size_t claimed = 0;           // parts handed out
    std::size_t finished = 0;          // parts ended
    std::exception_ptr failure;        // of the earliest part that threw
    std::size_t failedPart = 0;

    std::size_t Parts() const { return bounds.size() - 1; }
};

// One cumulative sum on the calling thread and any helpers: the caller adds
// block after block in order; every thread, the caller whenever it is not
// adding, computes the parts of the blocks in flight, earliest first.
class OrderedSum {
public:
    OrderedSum(std::int64_t first, std::int64_t last, const TermWork& work, const BlockKernel& kernel,
               std::int64_t termsPerPart)
        : first(first),
          last(last),
          work(work),
          sizes(first, last, work),
          kernel(kernel),
          termsPerPart(termsPerPart),
          slotTerms(std::min(kMaxTermsPerBlock, last - first + 1))
    {
    }

    // The sum from s, with `helpers` (or none) computing too.
    extended Add(extended s, HelperThreads* helpers);

private:
    struct Part {
        Slot* slot;
        std::size_t index;
    };

    extended AddInOrder(extended s);
    void Help();
    void Publish();
    void Finish(Slot& slot);
    std::optional<Part> Claim();
    void Compute(const Part& part);
    void Stop();

    std::int64_t first;
    std::int64_t last;
    const TermWork& work;
    BlockSizes sizes;
    const BlockKernel& kernel;
    std::int64_t termsPerPart;
    bool split = false;        // into parts, for helpers to share
    std::size_t inFlight = 1;  // blocks handed out at a time: one for the caller alone

    std::array<Slot, kBlocksInFlight> slots;
    std::int64_t slotTerms;               // the most terms a block has
    std::unique_ptr<extended[]> storage;  // the values of every slot
    std::mutex lock;
    std::condition_variable helperWake;  // a block was published, or the sum ends
    std::condition_variable callerWake;  // a block was finished
    std::uint64_t published = 0;         // blocks handed out so far
    std::uint64_t added = 0;             // blocks added so far
    bool stopping = false;
};

extended OrderedSum::Add(extended s, HelperThreads* helpers)
{
    const std::size_t helperCount = helpers != nullptr ? helpers->Start() : 0;
    if (helperCount != 0) {
        split = true;
        inFlight = kBlocksInFlight;
    }
    // Every kernel writes every value of its block, so the storage needs no
    // clearing.
    storage = std::make_unique_for_overwrite<extended[]>(static_cast<std::size_t>(slotTerms) * inFlight);
    if (helperCount == 0) return AddInOrder(s);
    const RunContext caller = ThisThreadsRun();
    std::exception_ptr failure;
    const std::function<void(std::size_t)> job = [&](std::size_t p) {
        if (p != 0) {
            AsPart(caller, p, [&] { Help(); });
            return;
        }
        try {
            s = AddInOrder(s);
        } catch (...) {
            failure = std::current_exception();
        }
        // The helpers leave after their current part, also after a fault.
        Stop();
    };
    {
        const BusyHelpers busy;
        helpers->Run(helperCount + 1, job);
    }
    if (failure) std::rethrow_exception(failure);
    return s;
}

// The caller: keeps `inFlight` blocks handed out, and adds each in
// order once all its parts have ended, computing parts while it waits.
extended OrderedSum::AddInOrder(extended s)
{
    const double all = work.Before(last + 1);
    while (!sizes.Done() && published < inFlight) Publish();
    while (added < published) {
        PollCancel();
        Slot& slot = slots[added % inFlight];
        Finish(slot);
        // A part that threw ends the sum after the terms before it, which
        // may show messages or fault first, as they would in a plain loop.
        const std::int64_t end = slot.failure ? slot.bounds[slot.failedPart] : slot.to;
        std::sort(slot.block.exceptional.begin(), slot.block.exceptional.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        AddBlock(s, slot.block, end);
        if (slot.failure) std::rethrow_exception(slot.failure);
        ReportFraction(work.Before(slot.to) / all);
        {
            std::lock_guard guard(lock);
            ++added;
        }
        if (!sizes.Done()) Publish();
    }
    return s;
}

// Fills the next free slot with the next block and hands it out. Only the
// caller publishes; the slot is free (its block added) and no helper looks at
// it before `published` counts it.
void OrderedSum::Publish()
{
    const std::size_t index = published % inFlight;
    Slot& slot = slots[index];
    const std::int64_t from = sizes.From();
    slot.to = sizes.Next();
    slot.block.from = from;
    slot.block.values = {storage.get() + index * static_cast<std::size_t>(slotTerms),
                         static_cast<std::size_t>(slot.to - from)};
    slot.block.exceptional.clear();
    slot.failure = nullptr;
    slot.claimed = 0;
    slot.finished = 0;
    // Parts of equal work; their number grows with the block's work.
    const double start = work.Before(from);
    const double blockWork = work.Before(slot.to) - start;
    const std::int64_t parts =
        split ? std::clamp<std::int64_t>(static_cast<std::int64_t>(blockWork / kPassesPerPart), 1,
                                         std::min(kMaxPartsPerBlock, (slot.to - from) / termsPerPart))
              : 1;
    slot.bounds.assign(1, from);
    for (std::int64_t j = 1; j < parts; ++j) {
        const double goal = start + blockWork * static_cast<double>(j) / static_cast<double>(parts);
        const std::int64_t latest = slot.to - (parts - j);
        std::int64_t end = work.EndOfWork(slot.bounds.back(), latest, goal);
        const std::int64_t rounded = from + (end - from + termsPerPart / 2) / termsPerPart * termsPerPart;
        if (rounded > slot.bounds.back() && rounded <= latest) end = rounded;
        slot.bounds.push_back(end);
    }
    slot.bounds.push_back(slot.to);
    {
        std::lock_guard guard(lock);
        ++published;
    }
    helperWake.notify_all();
}

// Returns when every part of the slot's block has ended; computes parts
// (its own first) meanwhile.
void OrderedSum::Finish(Slot& slot)
{
    std::unique_lock guard(lock);
    while (slot.finished < slot.Parts()) {
        const std::optional<Part> part = Claim();
        if (!part) {
            callerWake.wait(guard);
            continue;
        }
        guard.unlock();
        Compute(*part);
        guard.lock();
    }
}

// A helper: computes parts until the sum ends.
void OrderedSum::Help()
{
    std::unique_lock guard(lock);
    for (;;) {
        std::optional<Part> part;
        helperWake.wait(guard, [&] { return stopping || (part = Claim()).has_value(); });
        if (stopping) return;
        guard.unlock();
        Compute(*part);
        guard.lock();
    }
}

// The earliest part not yet handed out, if any; called with the lock held.
std::optional<OrderedSum::Part> OrderedSum::Claim()
{
    for (std::uint64_t b = added; b < published; ++b) {
        Slot& slot = slots[b % inFlight];
        if (slot.claimed < slot.Parts()) return Part{&slot, slot.claimed++};
    }
    return std::nullopt;
}

// Computes a part, without the lock, and counts it as ended.
void OrderedSum::Compute(const Part& part)
{
    Slot& slot = *part.slot;
    std::exception_ptr failure;
    try {
        kernel(slot.bounds[part.index], slot.bounds[part.index + 1], slot.block);
    } catch (...) {
        failure = std::current_exception();
    }
    // The caller's own additions check the flags right after each one; a
    // kernel's unlooked-at flags must not reach them.
    ClearFaultFlags();
    std::lock_guard guard(lock);
    if (failure && (!slot.failure || part.index < slot.failedPart)) {
        slot.failure = failure;
        slot.failedPart = part.index;
    }
    if (++slot.finished == slot.Parts()) callerWake.notify_one();
}

void OrderedSum::Stop()
{
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    helperWake.notify_all();
}

}  // namespace

extended SumInOrder(std::int64_t first, std::int64_t last, double passesPerTerm, const BlockKernel& kernel,
                    const WorkBefore& workBefore, extended start, std::int64_t termsPerPart)
{
    if (last < first) return start;
    const TermWork work(first, passesPerTerm, workBefore);
    OrderedSum sum(first, last, work, kernel, std::max(termsPerPart, kTermsSideBySide));
    // Small sums run here alone; larger ones use the run's helper threads, or
    // a set for this sum alone.
    if (work.Before(last + 1) < kPassesWorthHelpers) return sum.Add(start, nullptr);
    std::optional<HelperThreads> own;
    HelperThreads* helpers = AvailableHelpers();
    if (helpers == nullptr && CurrentHelperThreads() == nullptr) helpers = &own.emplace();
    return sum.Add(start, helpers);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The helper threads a calculation run lends its sums: one per core but the
// run's own, started when a sum first has work for them, each computing as
// part of the run (its floating-point setting, run control and separator).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/run_context.h"

namespace kalmira {

// One set of helper threads, started when first needed and kept until the
// object goes: a run holds one for all its sums instead of threads for every
// block, and a run of small sums starts none. A helper the system refuses to
// start is simply not there; the parts are then fewer, and the results the
// same.
class HelperThreads {
public:
    // Starts nothing yet.
    HelperThreads() = default;
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // On the first call, one helper for every core but the calling thread's;
    // the number of helpers there are.
    std::size_t Start();
    // The helpers started so far.
    std::size_t Count() const { return threads.size(); }

    // Runs job(p) for p = 0 .. parts - 1 (parts at most Count() + 1): part 0 on
    // the calling thread, the others on helpers; returns when all have ended.
    // job must not throw.
    void Run(std::size_t parts, const std::function<void(std::size_t)>& job);

private:
    void Serve(std::size_t index);

    bool started = false;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable ended;
    const std::function<void(std::size_t)>* job = nullptr;
    std::size_t parts = 0;
    std::size_t running = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
};

// Makes `helpers` this thread's helper threads for the object's lifetime.
class ScopedHelperThreads : public ScopedRunPiece<HelperThreads*> {
public:
    explicit ScopedHelperThreads(HelperThreads* helpers) : ScopedRunPiece(&RunContext::helpers, helpers) {}
};

// This thread's helper threads, or nullptr.
HelperThreads* CurrentHelperThreads();

// The helpers this thread may use now: its helper threads, but none while
// they already work for it (work they share runs on this thread alone).
HelperThreads* AvailableHelpers();

// Marks this thread's helpers as busy while it lives.
class BusyHelpers : public ScopedRunPiece<bool> {
public:
    BusyHelpers() : ScopedRunPiece(&RunContext::helpersBusy, true) {}
};

// Runs work() as part p of the work of the thread whose context `caller` is:
// part 0 on that thread itself, the others on helpers, which take the whole
// context over first (AdoptedRunContext).
void AsPart(const RunContext& caller, std::size_t p, const std::function<void()>& work);

// Splits [from, to) into one part per available thread and runs part(from',
// to') for each, on this thread and on this thread's helper threads, which
// take this thread's run context. Without helpers (or while they are busy) every part runs here.
// Rethrows the first exception a part threw, after all parts have ended.
void ForEachPart(std::int64_t from, std::int64_t to,
                 const std::function<void(std::int64_t, std::int64_t)>& part);

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/helper_threads.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "common/thread_start.h"

namespace kalmira {

namespace {

unsigned Cores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : std::min(n, 64u);
}

}  // namespace

std::size_t HelperThreads::Start()
{
    if (started) return threads.size();
    started = true;
    const unsigned wanted = Cores() - 1;
    for (unsigned i = 0; i < wanted; ++i) {
        std::optional<std::thread> thread = TryStartThread([this, i] { Serve(i); });
        if (!thread) break;  // the system has no more threads for us: go on with those started
        threads.push_back(std::move(*thread));
    }
    return threads.size();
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

HelperThreads* CurrentHelperThreads()
{
    return ThisThreadsRun().helpers;
}

HelperThreads* AvailableHelpers()
{
    const RunContext& run = ThisThreadsRun();
    return run.helpersBusy ? nullptr : run.helpers;
}

void AsPart(const RunContext& caller, std::size_t p, const std::function<void()>& work)
{
    if (p == 0) {
        work();
        return;
    }
    const AdoptedRunContext adopted(caller);
    work();
}

void ForEachPart(std::int64_t from, std::int64_t to,
                 const std::function<void(std::int64_t, std::int64_t)>& part)
{
    const std::int64_t count = to - from;
    HelperThreads* helpers = AvailableHelpers();
    const std::int64_t threads = helpers != nullptr ? static_cast<std::int64_t>(helpers->Start()) + 1 : 1;
    const std::int64_t parts = std::min(threads, std::max<std::int64_t>(count, 1));
    if (parts <= 1) {
        part(from, to);
        return;
    }
    const RunContext caller = ThisThreadsRun();
    std::exception_ptr failure;
    std::mutex failureLock;
    const std::function<void(std::size_t)> job = [&](std::size_t p) {
        try {
            const auto i = static_cast<std::int64_t>(p);
            AsPart(caller, p, [&] { part(from + count * i / parts, from + count * (i + 1) / parts); });
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        const BusyHelpers busy;
        helpers->Run(static_cast<std::size_t>(parts), job);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kalmira

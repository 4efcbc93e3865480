// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/thread_start.h"

#include <atomic>
#include <system_error>

namespace kalmira {

namespace {
// Starts still allowed; negative for no limit.
std::atomic<int> allowedStarts{-1};

bool TakeAllowedStart()
{
    int left = allowedStarts.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (allowedStarts.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}
}  // namespace

std::optional<std::thread> TryStartThread(std::function<void()> work)
{
    if (!TakeAllowedStart()) return std::nullopt;
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

ScopedThreadStartLimit::ScopedThreadStartLimit(int allowed) : previous(allowedStarts.exchange(allowed)) {}

int ScopedThreadStartLimit::Left() const
{
    return allowedStarts.load();
}

ScopedThreadStartLimit::~ScopedThreadStartLimit()
{
    allowedStarts.store(previous);
}

}  // namespace kalmira

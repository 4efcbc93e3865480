// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every thread of the program is started here. The system may refuse a new
// thread (a process limit, no memory for its stack); the callers then go on
// without it, so a refusal slows a calculation down but never stops it. Tests
// make starts fail through the limit below.

#include <functional>
#include <optional>
#include <thread>

namespace kalmira {

// The started thread, or nothing if the system (or a test's limit) refused it.
std::optional<std::thread> TryStartThread(std::function<void()> work);

// While it lives, only `allowed` more threads start; every start after those
// is refused as the system would refuse it.
class ScopedThreadStartLimit {
public:
    explicit ScopedThreadStartLimit(int allowed);
    ~ScopedThreadStartLimit();

    // The starts still allowed: `allowed` less those that happened since.
    int Left() const;
    ScopedThreadStartLimit(const ScopedThreadStartLimit&) = delete;
    ScopedThreadStartLimit& operator=(const ScopedThreadStartLimit&) = delete;

private:
    int previous;
};

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces the cumulative kernels share: reading the fault flags after a group
// of unchecked operations (and the flags of results below the normal range),
// falling back to the plain term function for a chunk that faulted, and the
// bound below which a guard needs no logarithms.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "kernels/term_engine.h"
#include "x87/extended.h"
#include "x87/fpu_setting.h"
#include "x87/instructions.h"

namespace kalmira {

// A product below this can be multiplied by any 32-bit count and stay below
// 2^16381, whose decimal logarithm (about 4931.2) is so far below Log10Grenze
// (4932.0414) that the rounded logarithms of the guard cannot reach it: the
// guard passes, and its two logarithms need not be computed.
inline constexpr extended kGuardSafe = 0x1p16350L;
// The reason behind it: a product r * factor below 2^16381 passes the guard
// whatever the rounding of its logarithms.
inline constexpr int kGuardPassesBelow = 16381;

// True if any operation since the last ClearFaultFlags faulted; all values
// are computed before the flags are read.
template <std::size_t N>
inline bool AnyFault(const std::array<extended, N>& values)
{
    for (const extended v : values) Computed(v);
    return FaultedBy(values[0]);
}

// x87 status-word bits of results below the normal range, which never raise
// anything: an inexact result below it (underflow) and an operand below it
// (denormal).
inline constexpr unsigned short kFlagUnderflow = 0x10;
inline constexpr unsigned short kFlagDenormal = 0x02;

// ClearFlagsBeforeReading where one of StayedNormal's flags is set, as it is
// not after a computation that stayed normal: clearing the flags (fnclex)
// takes about sixty cycles after waiting for everything before it, reading
// them a few.
inline void ClearFlagsIfSetBeforeReading()
{
    const unsigned short sw = StatusWordAfterStores();
    if (sw & (kFaultMask | kFlagUnderflow | kFlagDenormal)) ClearFlagsBeforeReading();
}

// True if nothing since the last clear faulted or produced or used a value
// below the normal range; read only after `after` and every store before
// this point. Where every result of a computation is normal (or an exact
// 0), rounding does not depend on the scale, so the same computation on
// values scaled by powers of two rounds the same.
inline bool StayedNormal(extended after)
{
    const unsigned short sw = StatusWordAfterStoresAnd(after);
    return (sw & (kFaultMask | kFlagUnderflow | kFlagDenormal)) == 0;
}

// Runs `fast(i)` for the terms of [a, b) in chunks; a term it declines, and
// every term of a chunk in which any operation faulted, is computed by the
// plain term function instead.
template <class Fast, class Plain>
inline void ChunkedTerms(std::int64_t a, std::int64_t b, Block& block, const Fast& fast, const Plain& plain)
{
    constexpr std::int64_t kChunk = 256;
    std::array<bool, kChunk> declined{};
    for (std::int64_t c = a; c < b; c += kChunk) {
        const std::int64_t end = std::min(b, c + kChunk);
        ClearFaultFlags();
        for (std::int64_t i = c; i < end; ++i) {
            const std::optional<extended> v = fast(i);
            declined[static_cast<std::size_t>(i - c)] = !v;
            if (v) block.Value(i, *v);
        }
        const bool faulted = FaultedSoFar();
        for (std::int64_t i = c; i < end; ++i)
            if (faulted || declined[static_cast<std::size_t>(i - c)])
                block.Store(i, Captured([&] { return plain(i); }));
    }
}

}  // namespace kalmira

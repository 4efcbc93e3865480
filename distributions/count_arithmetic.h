// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts are 32-bit integers whose arithmetic wraps around, as the program's
// integer arithmetic always has; signed overflow in C++ would be undefined.

#include <cstdint>

namespace kalmira {

inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapTwice(std::int32_t a)
{
    return WrapAdd(a, a);
}

}  // namespace kalmira

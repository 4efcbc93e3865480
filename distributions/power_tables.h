// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Powers b^m for many exponents m, sharing the work that is the same in every
// one of them, in exactly the order of operations of the single power.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "distributions/scaled_product.h"
#include "x87/extended.h"
#include "x87/fpu_setting.h"

namespace kalmira {

// b^m for many m by IntPower's binary method, sharing its work: the squarings
// b, b^2, b^4, ... are the same in every call, and so is the partial product
// over the lowest eight bits of m. Multiplying the partial products of the
// low bits first and the squarings of the high bits after, each in increasing
// bit order, is IntPower's own order of operations.
class PowerTables {
public:
    // Usable() is false for b = 0 or a non-finite b (the plain Power has its
    // own cases there) and when the low table itself faults.
    explicit PowerTables(extended b)
    {
        usable = std::isfinite(b) && b != 0.0L;
        if (!usable)
            return;
        squares[0] = b;
        for (int j = 1; j < 31; ++j) {
            ClearFaultFlags();
            squares[j] = squares[j - 1] * squares[j - 1];
            if (FaultedBy(squares[j])) {
                faultFrom = j;  // an exponent with its top bit here or above faults
                break;
            }
        }
        ClearFaultFlags();
        if (faultFrom <= 7) {
            usable = false;
            return;
        }
        for (unsigned low = 0; low < 256; ++low) {
            extended r = 1.0L;
            for (int j = 0; j < 8; ++j)
                if (low & (1u << j))
                    r = r * squares[j];
            lowProducts[low] = r;
        }
        if (FaultedBy(lowProducts[255]))
            usable = false;
        ClearFaultFlags();
    }

    // Whether b^m (m >= 0) comes from the tables without a fault of its own
    // squarings.
    bool Covers(std::int32_t m) const
    {
        return usable && m >= 0 &&
               (m == 0 || static_cast<int>(std::bit_width(static_cast<std::uint32_t>(m))) - 1 < faultFrom);
    }

    extended Power(std::int32_t m) const
    {
        const auto u = static_cast<std::uint32_t>(m);
        return HighTimes(lowProducts[u & 0xFF], u);
    }

    // b^m for every m of a run that shares all bits above the lowest eight:
    // the high squarings are the same for the whole run, so each power is its
    // low partial product times the same few factors, with no branch per term.
    // `each(m, power)` receives them in increasing m.
    template <class Each>
    void Powers(std::uint32_t firstM, std::uint32_t lastM, const Each& each) const
    {
        const std::uint32_t high = firstM & ~0xFFu;
        std::array<extended, 24> factors;
        int count = 0;
        for (int j = 8; (high >> j) != 0; ++j)
            if ((high >> j) & 1u)
                factors[static_cast<std::size_t>(count++)] = squares[j];
        for (std::uint32_t m = firstM; m <= lastM; ++m) {
            extended r = lowProducts[m & 0xFF];
            for (int f = 0; f < count; ++f)
                r = r * factors[static_cast<std::size_t>(f)];
            each(m, r);
        }
    }

private:
    extended HighTimes(extended r, std::uint32_t u) const
    {
        for (int j = 8; (u >> j) != 0; ++j)
            if ((u >> j) & 1u)
                r = r * squares[j];
        return r;
    }

    bool usable = false;
    int faultFrom = 31;
    std::array<extended, 31> squares{};
    std::array<extended, 256> lowProducts{};
};

// ScaledPower(b, m) for many m, sharing the squarings and the partial
// products of the lowest eight bits as PowerTables does; the scaled
// operations never fault, and their order is ScaledIntPower's.
class ScaledPowerTables {
public:
    explicit ScaledPowerTables(extended b)
    {
        squares[0] = Split(b);
        for (std::size_t j = 1; j < squares.size(); ++j)
            squares[j] = Times(squares[j - 1], squares[j - 1]);
        for (unsigned low = 0; low < 256; ++low) {
            ScaledProduct r;
            for (unsigned j = 0; j < 8; ++j)
                if (low & (1u << j))
                    r = Times(r, squares[j]);
            lowProducts[low] = r;
        }
    }

    ScaledProduct Power(std::uint32_t m) const
    {
        ScaledProduct r = lowProducts[m & 0xFF];
        for (unsigned j = 8; (m >> j) != 0; ++j)
            if ((m >> j) & 1u)
                r = Times(r, squares[j]);
        return r;
    }

private:
    std::array<ScaledProduct, 31> squares{};
    std::array<ScaledProduct, 256> lowProducts{};
};

}  // namespace kalmira

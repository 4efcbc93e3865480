// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Powers b^m for many exponents m, sharing the work that is the same in every
// one of them, in exactly the order of operations of the single power.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "distributions/scaled_product.h"
#include "x87/extended.h"
#include "x87/fpu_setting.h"
#include "x87/instructions.h"

namespace kalmira {

// The size rule of PowerTables' table: it holds the powers of the exponents
// below 2^TableBitsFor(largest exponent), 16 bytes each. A term then takes one
// multiplication for every set bit of its exponent at or above that bit, and
// one by its factor. Each further table bit saves about half a multiplication
// in every term beyond the table, and doubles the table, which is built on
// one core before the first term, in fresh memory that is slow to touch on
// the virtual machines we measure on (about 3 ms per MB, 50 ns an entry).
// Measured, a bit pays while the table keeps at most one entry for every
// kExponentsPerEntry exponents. kMaxTableBits caps the table at 32 MB.
inline constexpr int kMinTableBits = 8;
inline constexpr int kMaxTableBits = 21;
inline constexpr std::uint32_t kExponentsPerEntry = 256;

constexpr int TableBitsFor(std::uint32_t largestExponent)
{
    const int needed = static_cast<int>(std::bit_width(largestExponent));
    const int worthIt = static_cast<int>(std::bit_width(largestExponent / kExponentsPerEntry)) - 1;
    return std::min(needed, std::clamp(worthIt, kMinTableBits, kMaxTableBits));
}

// b^m for many m (0 <= b <= 1), each rounded exactly as IntPower(b, m).
//
// IntPower multiplies the squarings b, b^2, b^4, ... of the set bits of m in
// increasing bit order, so its last multiplication is by the square of m's
// top bit, and what it multiplies is IntPower(b, m without that bit): every
// power is one multiplication from a smaller one. The table holds the powers
// of all exponents below 2^bits, built that way; a larger exponent is its
// low bits' power times the squares of its higher set bits, in increasing
// bit order, which is the rest of IntPower's order. Exponents that share
// their high bits share those factors, and the hot loop keeps them in x87
// registers.
//
// With 0 <= b <= 1 every product stays within [0, 1]: nothing can overflow,
// and no operation can fault.
class PowerTables {
public:
    // Usable() is false outside 0 <= b <= 1, and if the table's memory
    // cannot be had; the caller then computes the powers itself.
    PowerTables(extended b, std::uint32_t largestExponent);

    bool Usable() const { return usable; }

    // out[j] = IntPower(b, firstM + j) * factor for j < count, the product
    // rounded once; firstM + count - 1 is at most the largest exponent, and
    // 0 <= factor <= 1.
    void PowersTimes(std::uint32_t firstM, std::size_t count, extended factor, extended* out) const;

    // A value kept as the sum of two doubles (DoublePair), which the x87
    // unit loads far faster than an 80-bit value. That needs the rest to be
    // a double too, which holds for values from kSmallestSplit upward and
    // for 0.
    using Split = DoublePair;
    static constexpr extended kSmallestSplit = 0x1p-1000L;

private:
    // A table entry: split, or whole on a page with a power too small to
    // split.
    union Entry {
        Split split;
        extended whole;
    };
    static constexpr int kPageBits = 12;

    extended At(std::uint32_t x) const;
    void BuildPage(std::uint32_t page);
    void PowersOfRun(std::uint32_t low, std::size_t n, const extended* factors, int count,
                     extended* out) const;

    bool usable = false;
    int bits = 0;
    std::uint32_t size = 0;
    std::array<extended, 32> squares{};
    std::unique_ptr<Entry[]> entries;
    std::vector<bool> wholePages;
};

namespace power_tables_detail {

// The x87 unit has eight registers: a product under way and at most seven
// factors that stay loaded for a whole run.
inline constexpr int kFactorsInRegisters = 7;

// How a run's values are read: split pairs or whole 80-bit values, 16 bytes
// apart.
enum class Form { Split, Whole };

#define KALMIRA_LOAD_FACTORS_1 "fldt (%[f])\n\t"
#define KALMIRA_LOAD_FACTORS_2 "fldt 16(%[f])\n\t" KALMIRA_LOAD_FACTORS_1
#define KALMIRA_LOAD_FACTORS_3 "fldt 32(%[f])\n\t" KALMIRA_LOAD_FACTORS_2
#define KALMIRA_LOAD_FACTORS_4 "fldt 48(%[f])\n\t" KALMIRA_LOAD_FACTORS_3
#define KALMIRA_LOAD_FACTORS_5 "fldt 64(%[f])\n\t" KALMIRA_LOAD_FACTORS_4
#define KALMIRA_LOAD_FACTORS_6 "fldt 80(%[f])\n\t" KALMIRA_LOAD_FACTORS_5
#define KALMIRA_LOAD_FACTORS_7 "fldt 96(%[f])\n\t" KALMIRA_LOAD_FACTORS_6
#define KALMIRA_MULTIPLY_1 "fmul %%st(1), %%st\n\t"
#define KALMIRA_MULTIPLY_2 KALMIRA_MULTIPLY_1 "fmul %%st(2), %%st\n\t"
#define KALMIRA_MULTIPLY_3 KALMIRA_MULTIPLY_2 "fmul %%st(3), %%st\n\t"
#define KALMIRA_MULTIPLY_4 KALMIRA_MULTIPLY_3 "fmul %%st(4), %%st\n\t"
#define KALMIRA_MULTIPLY_5 KALMIRA_MULTIPLY_4 "fmul %%st(5), %%st\n\t"
#define KALMIRA_MULTIPLY_6 KALMIRA_MULTIPLY_5 "fmul %%st(6), %%st\n\t"
#define KALMIRA_MULTIPLY_7 KALMIRA_MULTIPLY_6 "fmul %%st(7), %%st\n\t"
#define KALMIRA_POP_1 "fstp %%st(0)\n\t"
#define KALMIRA_POP_2 KALMIRA_POP_1 KALMIRA_POP_1
#define KALMIRA_POP_3 KALMIRA_POP_2 KALMIRA_POP_1
#define KALMIRA_POP_4 KALMIRA_POP_3 KALMIRA_POP_1
#define KALMIRA_POP_5 KALMIRA_POP_4 KALMIRA_POP_1
#define KALMIRA_POP_6 KALMIRA_POP_5 KALMIRA_POP_1
#define KALMIRA_POP_7 KALMIRA_POP_6 KALMIRA_POP_1
#define KALMIRA_LOAD_Split "fldl 8(%[src])\n\tfaddl (%[src])\n\t"
#define KALMIRA_LOAD_Whole "fldt (%[src])\n\t"
// The loop: the factors pushed once (factors[0] ends on top), then for every
// value its load, the multiplications by st(1) .. st(C) (factors[0] first)
// and the store, and the factors popped at the end.
#define KALMIRA_MULTIPLY_RUN(C, FORM)                                                       \
    asm volatile(KALMIRA_LOAD_FACTORS_##C "1:\n\t" KALMIRA_LOAD_##FORM KALMIRA_MULTIPLY_##C \
                 "fstpt (%[dst])\n\t"                                                       \
                 "add $16, %[src]\n\t"                                                      \
                 "add $16, %[dst]\n\t"                                                      \
                 "dec %[n]\n\t"                                                             \
                 "jnz 1b\n\t" KALMIRA_POP_##C                                               \
                 : [src] "+r"(src), [dst] "+r"(dst), [n] "+r"(n)                            \
                 : [f] "r"(factors)                                                         \
                 : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)")

// dst[i] = src[i] * factors[0] * ... * factors[count - 1], multiplied in that
// order and stored whole, for i < n and 1 <= count <= kFactorsInRegisters. The
// factors stay in registers for the whole run; only the value comes from
// memory, and a split pair loads far faster than an 80-bit value.
template <Form F>
void MultiplyRun(const void* src, std::size_t n, const extended* factors, int count, extended* dst)
{
    if (n == 0) return;
#define KALMIRA_CASE(C)                     \
    case C:                                 \
        if constexpr (F == Form::Split)     \
            KALMIRA_MULTIPLY_RUN(C, Split); \
        else                                \
            KALMIRA_MULTIPLY_RUN(C, Whole); \
        return;
    switch (count) {
        KALMIRA_CASE(1)
        KALMIRA_CASE(2)
        KALMIRA_CASE(3)
        KALMIRA_CASE(4)
        KALMIRA_CASE(5)
        KALMIRA_CASE(6)
        KALMIRA_CASE(7)
        default:
            return;
    }
#undef KALMIRA_CASE
}

#undef KALMIRA_MULTIPLY_RUN
#undef KALMIRA_LOAD_Whole
#undef KALMIRA_LOAD_Split
#undef KALMIRA_POP_7
#undef KALMIRA_POP_6
#undef KALMIRA_POP_5
#undef KALMIRA_POP_4
#undef KALMIRA_POP_3
#undef KALMIRA_POP_2
#undef KALMIRA_POP_1
#undef KALMIRA_MULTIPLY_7
#undef KALMIRA_MULTIPLY_6
#undef KALMIRA_MULTIPLY_5
#undef KALMIRA_MULTIPLY_4
#undef KALMIRA_MULTIPLY_3
#undef KALMIRA_MULTIPLY_2
#undef KALMIRA_MULTIPLY_1
#undef KALMIRA_LOAD_FACTORS_7
#undef KALMIRA_LOAD_FACTORS_6
#undef KALMIRA_LOAD_FACTORS_5
#undef KALMIRA_LOAD_FACTORS_4
#undef KALMIRA_LOAD_FACTORS_3
#undef KALMIRA_LOAD_FACTORS_2
#undef KALMIRA_LOAD_FACTORS_1

}  // namespace power_tables_detail

inline PowerTables::PowerTables(extended b, std::uint32_t largestExponent)
{
    usable = b >= 0.0L && b <= 1.0L && !std::signbit(b);
    if (!usable) return;
    // The squarings, as IntPower makes them: each the previous one squared.
    squares[0] = b;
    for (std::size_t j = 1; j < squares.size(); ++j) squares[j] = squares[j - 1] * squares[j - 1];
    bits = TableBitsFor(largestExponent);
    size = static_cast<std::uint32_t>(std::min(std::uint64_t{1} << bits, std::uint64_t{largestExponent} + 1));
    // Without the memory for the table the caller computes the powers itself:
    // slower, never stopped.
    entries.reset(new (std::nothrow) Entry[size]);
    usable = entries != nullptr;
    if (!usable) return;
    wholePages.assign(((size - 1) >> kPageBits) + 1, false);
    for (std::uint32_t page = 0; page < wholePages.size(); ++page) BuildPage(page);
}

inline extended PowerTables::At(std::uint32_t x) const
{
    if (wholePages[x >> kPageBits]) return entries[x].whole;
    return Joined(entries[x].split);
}

// Entry x is entry (x without its top bit) times the top bit's square; entry
// 0 is 1. From the second page on, a page's entries share their top bit and
// come from one earlier page, entry for entry. The page is written split and
// rewritten whole if one of its powers is too small to split.
inline void PowerTables::BuildPage(std::uint32_t page)
{
    const std::uint32_t from = page << kPageBits;
    const std::uint32_t to = std::min(size, from + (std::uint32_t{1} << kPageBits));
    const auto write = [&](const auto& power) {
        bool splits = true;
        for (std::uint32_t x = from; x < to; ++x) {
            const extended v = power(x);
            splits &= v >= kSmallestSplit || v == 0.0L;
            StorePair(entries[x].split, v);
        }
        if (splits) return;
        wholePages[page] = true;
        for (std::uint32_t x = from; x < to; ++x) entries[x].whole = power(x);
    };
    if (page == 0) {
        write([&](std::uint32_t x) -> extended {
            if (x == 0) return 1.0L;
            const int top = std::bit_width(x) - 1;
            return At(x - (std::uint32_t{1} << top)) * squares[static_cast<std::size_t>(top)];
        });
        return;
    }
    const int top = std::bit_width(from) - 1;
    const std::uint32_t source = from - (std::uint32_t{1} << top);
    const Entry* e = entries.get() + source;
    const extended square = squares[static_cast<std::size_t>(top)];
    if (wholePages[source >> kPageBits])
        write([&](std::uint32_t x) { return e[x - from].whole * square; });
    else
        write([&](std::uint32_t x) { return Joined(e[x - from].split) * square; });
}

inline void PowerTables::PowersTimes(std::uint32_t firstM, std::size_t count, extended factor,
                                     extended* out) const
{
    const std::uint64_t end = std::uint64_t{firstM} + count;
    const std::uint64_t lowMask = (std::uint64_t{1} << bits) - 1;
    std::uint64_t m = firstM;
    while (m < end) {
        // A run shares the bits above the table's (so the factors) and the
        // page of its entries (so their form).
        const auto low = static_cast<std::uint32_t>(m & lowMask);
        const std::uint64_t runEnd =
            std::min(std::uint64_t{(low >> kPageBits) + 1} << kPageBits, lowMask + 1);
        const auto n = static_cast<std::size_t>(std::min(end - m, runEnd - low));
        std::array<extended, 33> factors;
        int c = 0;
        for (std::uint64_t high = m >> bits, j = static_cast<std::uint64_t>(bits); high != 0; high >>= 1, ++j)
            if (high & 1u) factors[static_cast<std::size_t>(c++)] = squares[j];
        factors[static_cast<std::size_t>(c++)] = factor;
        PowersOfRun(low, n, factors.data(), c, out + (m - firstM));
        m += n;
    }
}

// out[i] = entry (low + i) times the factors in order. More factors than the
// registers hold go in rounds: the first round's products are stored in out,
// and each further round multiplies them there by the next factors.
inline void PowerTables::PowersOfRun(std::uint32_t low, std::size_t n, const extended* factors, int count,
                                     extended* out) const
{
    using namespace power_tables_detail;
    const int first = std::min(count, kFactorsInRegisters);
    if (wholePages[low >> kPageBits])
        MultiplyRun<Form::Whole>(&entries[low].whole, n, factors, first, out);
    else
        MultiplyRun<Form::Split>(&entries[low].split, n, factors, first, out);
    for (int done = first; done < count; done += kFactorsInRegisters)
        MultiplyRun<Form::Whole>(out, n, factors + done, std::min(count - done, kFactorsInRegisters), out);
}

// ScaledPower(b, m) for many m, sharing the squarings and the partial
// products of the lowest eight bits as PowerTables does; the scaled
// operations never fault, and their order is ScaledIntPower's.
class ScaledPowerTables {
public:
    explicit ScaledPowerTables(extended b)
    {
        squares[0] = Split(b);
        for (std::size_t j = 1; j < squares.size(); ++j) squares[j] = Times(squares[j - 1], squares[j - 1]);
        for (unsigned low = 0; low < 256; ++low) {
            ScaledProduct r;
            for (unsigned j = 0; j < 8; ++j)
                if (low & (1u << j)) r = Times(r, squares[j]);
            lowProducts[low] = r;
        }
    }

    ScaledProduct Power(std::uint32_t m) const
    {
        ScaledProduct r = lowProducts[m & 0xFF];
        for (unsigned j = 8; (m >> j) != 0; ++j)
            if ((m >> j) & 1u) r = Times(r, squares[j]);
        return r;
    }

private:
    std::array<ScaledProduct, 31> squares{};
    std::array<ScaledProduct, 256> lowProducts{};
};

}  // namespace kalmira

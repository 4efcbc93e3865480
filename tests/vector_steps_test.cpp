// SPDX-License-Identifier: GPL-3.0-or-later
// The binomial kernel's step 4 on the vector unit against the x87 unit's own
// multiplication: the same significand after every step, and the exponent
// found afterwards the one the x87 unit's value has.
#include "kernels/vector_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

// What the x87 unit makes of `steps` multiplications of x's significand by
// q's (both with bit 63 set), in the program's setting: the significand
// bits and the exponent of the value, rescaling on the way as the kernel
// does (exactly, by powers of two).
Significand X87Steps(std::uint64_t x, std::uint64_t q, std::int64_t steps)
{
    extended r = FromSignificand(x);
    const extended qm = FromSignificand(q);
    std::int64_t shifts = 0;
    for (std::int64_t s = 0; s < steps; ++s) {
        r = qm * r;
        if (r >= 0x1p8192L) {
            r *= 0x1p-8192L;
            shifts += 8192;
        }
    }
    Significand result = SignificandOf(r);
    result.exponent += shifts;
    return result;
}

class VectorUnitSteps : public testing::Test {
protected:
    void SetUp() override
    {
        if (!VectorStepsAllowed()) GTEST_SKIP() << "this processor has no AVX-512 IFMA and VBMI2";
        EstablishFloatingPointSetting();
    }
};

// Each row: eight significands and the factor, one step. The rows put the
// product's rounding on its edges: exact ties with the kept part even and
// odd (q = 1.5 and x = 2 mod 4 above 4/3, x odd below), products just below
// and just above 2 (the normalising shift), all ones rounded up to the next
// power of two, a factor of 1, and the largest significands.
TEST_F(VectorUnitSteps, OneStepRoundsAsTheX87Unit)
{
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    const struct {
        const char* what;
        std::uint64_t q;
        std::array<std::uint64_t, 8> x;
    } rows[] = {
        {"ties above 2, q = 1.5",
         0xC000000000000000,
         {0xAAAAAAAAAAAAAAAA + 0, 0xC000000000000002, 0xC000000000000006, 0xFFFFFFFFFFFFFFFE,
          0xFFFFFFFFFFFFFFFA, 0xE000000000000002, 0xAAAAAAAAAAAAAAAE, 0xF0F0F0F0F0F0F0F2}},
        {"ties below 2, q = 1.5",
         0xC000000000000000,
         {0x8000000000000001, 0x8000000000000003, 0x8000000000000005, 0xA000000000000001, 0xA000000000000003,
          0xAAAAAAAAAAAAAAA9, 0xAAAAAAAAAAAAAAA7, 0x9999999999999999}},
        {"all ones rounds up to 2",
         0xFFFFFFFFFFFFFFFE,
         {0x8000000000000001, 0x8000000000000001, 0x8000000000000002, 0x8000000000000000, 0xFFFFFFFFFFFFFFFF,
          0xFFFFFFFFFFFFFFFE, 0x8000000000000003, 0x8000000000000004}},
        {"factor 1",
         kTop,
         {kTop, kAllOnes, 0x8000000000000001, 0xDEADBEEFDEADBEEF, 0x8000000080000000, 0xFFFFFFFF00000000,
          0xC000000000000000, 0x9E3779B97F4A7C15}},
        {"largest significands",
         kAllOnes,
         {kAllOnes, kAllOnes - 1, kAllOnes - 2, kTop, kTop + 1, 0xFFFFFFFF00000000, 0x80000000FFFFFFFF,
          0xB504F333F9DE6484}},
        {"products near 2",
         0xB504F333F9DE6484,
         {0xB504F333F9DE6484, 0xB504F333F9DE6485, 0xB504F333F9DE6483, 0xB504F333F9DE6000, 0xB504F333F9DE7000,
          kTop, kAllOnes, 0xB504F334F9DE6484}},
    };
    for (const auto& row : rows) {
        std::array<std::uint64_t, 8> x = row.x;
        kalmira::VectorSteps(x, row.q, 1);
        for (std::size_t l = 0; l < 8; ++l)
            EXPECT_EQ(x[l], X87Steps(row.x[l], row.q, 1).bits) << row.what << ", lane " << l;
    }
}

// Random significands and factors, some of few bits (many exact products
// and ties), chains of up to 40 steps.
TEST_F(VectorUnitSteps, ChainsOfStepsRoundAsTheX87Unit)
{
    std::mt19937_64 random(20261216);
    const auto significand = [&](int kind) {
        switch (kind) {
            case 0:
                return random() | (std::uint64_t{1} << 63);
            case 1:
                return (std::uint64_t{1} << 63) | (random() & 0xFFFF);  // few low bits
            case 2:
                return (std::uint64_t{1} << 63) | (random() << 40);  // few high bits
            default:
                return ~std::uint64_t{0} - (random() & 0xFF);  // near all ones
        }
    };
    int differing = 0;
    for (int trial = 0; trial < 20000 && differing < 5; ++trial) {
        const std::uint64_t q = significand(trial % 4);
        std::array<std::uint64_t, 8> start{};
        for (std::size_t l = 0; l < 8; ++l) start[l] = significand(static_cast<int>((trial / 4 + l) % 4));
        const auto steps = static_cast<std::int32_t>(1 + trial % 40);
        std::array<std::uint64_t, 8> x = start;
        kalmira::VectorSteps(x, q, steps);
        for (std::size_t l = 0; l < 8; ++l) {
            const std::uint64_t expected = X87Steps(start[l], q, steps).bits;
            if (x[l] != expected) ++differing;
            EXPECT_EQ(x[l], expected)
                << std::hex << "x " << start[l] << " q " << q << std::dec << " steps " << steps;
        }
    }
}

// The exponent after many steps, from the significands alone, for factors
// that grow the value by almost a bit a step, by very little (the value
// lingers just below a power of two), and not at all.
TEST_F(VectorUnitSteps, ExponentAfterStepsIsTheX87Units)
{
    const struct {
        std::uint64_t q;
        std::int32_t steps;
    } rows[] = {
        {0xFFFFFFFFFFFFFFFF, 100000}, {0x8000000000000001, 100000}, {0x8000000000000000, 5000},
        {0xB333333333333333, 40000},  {0x8000000100000000, 70000},  {0xC90FDAA22168C235, 1},
        {0x8000000000000001, 1},
    };
    for (const auto& row : rows) {
        for (const std::uint64_t start :
             {std::uint64_t{0x8000000000000000}, std::uint64_t{0xFFFFFFFFFFFFFFFF},
              std::uint64_t{0xB504F333F9DE6484}}) {
            std::array<std::uint64_t, 8> x;
            x.fill(start);
            kalmira::VectorSteps(x, row.q, row.steps);
            const Significand expected = X87Steps(start, row.q, row.steps);
            const std::string what = "q " + std::to_string(row.q) + ", start " + std::to_string(start) +
                                     ", steps " + std::to_string(row.steps);
            EXPECT_EQ(x[0], expected.bits) << what;
            const extended log2Qm = std::log2(FromSignificand(row.q));
            EXPECT_EQ(ExponentAfterSteps(FromSignificand(start), log2Qm, row.steps, x[0]), expected.exponent)
                << what;
        }
    }
}

}  // namespace
}  // namespace kalmira

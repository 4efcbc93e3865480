// SPDX-License-Identifier: GPL-3.0-or-later
// The binomial kernel's step 4 on the vector unit against the x87 unit's own
// multiplication: the same significand after every step, and the exponent
// found afterwards the one the x87 unit's value has.
//
// Few machines have the vector unit's instructions (AVX-512 IFMA and VBMI2),
// so every test runs twice: on the vector unit where there is one, and on
// every machine through an emulation that reads the very instruction text
// the kernel assembles (KALMIRA_VECTOR_CONSTANTS, KALMIRA_VECTOR_STEP) and
// carries out each instruction as the processor's manual defines it. A wrong
// shift, mask, operand or constant in the step shows on any machine; what
// the emulation cannot see is how the kernel interleaves the steps with its
// x87 passes, which the kernels' tests check where the unit exists.
#include "kernels/vector_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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

// ---------------------------------------------------------------------------
// The emulation.

using Lanes = std::array<std::uint64_t, 8>;

// One instruction of the step's text, decoded: its mnemonic and its
// operands in the text's (AT&T) order, the destination last.
struct Operand {
    enum class Kind { Immediate, Vector, Mask, Memory } kind = Kind::Immediate;
    std::uint64_t value = 0;  // the immediate, or the memory operand's offset
    int number = 0;           // 16 for "%zmm16", 1 for "%k1"
    int writeMask = -1;       // 1 for "%zmm16{%k1}", else none
};
struct Instruction {
    std::string mnemonic;
    std::vector<Operand> operands;
};

std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

Operand Decoded(const std::string& text)
{
    Operand o;
    if (text[0] == '$') {
        o.value = std::stoull(text.substr(1), nullptr, 0);
    } else if (text.find("(%[vc])") != std::string::npos) {
        o.kind = Operand::Kind::Memory;
        o.value = std::stoull(text.substr(0, text.find('(')));
    } else if (text.rfind("%zmm", 0) == 0) {
        o.kind = Operand::Kind::Vector;
        const auto brace = text.find('{');
        o.number = std::stoi(text.substr(4));
        if (brace != std::string::npos) o.writeMask = std::stoi(text.substr(brace + 3));
    } else if (text.rfind("%k", 0) == 0) {
        o.kind = Operand::Kind::Mask;
        o.number = std::stoi(text.substr(2));
    } else {
        throw std::runtime_error("an operand the emulation does not know: " + text);
    }
    return o;
}

// The text as the assembler reads it ("%%" is "%", "%{" "{" in an asm
// statement's template), one instruction a line.
std::vector<Instruction> Decoded(const char* asmTemplate)
{
    std::string text;
    for (const char* c = asmTemplate; *c; ++c) {
        if (*c == '%' && (c[1] == '%' || c[1] == '{' || c[1] == '}')) ++c;
        text += *c;
    }
    std::vector<Instruction> program;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        Instruction instruction;
        const auto space = line.find(' ');
        instruction.mnemonic = line.substr(0, space);
        std::string rest = line.substr(space + 1);
        std::size_t from = 0;
        while (from <= rest.size()) {
            const std::size_t comma = std::min(rest.find(',', from), rest.size());
            instruction.operands.push_back(Decoded(Trimmed(rest.substr(from, comma - from))));
            from = comma + 1;
        }
        program.push_back(instruction);
    }
    return program;
}

// The 512-bit registers and the mask registers, lane by lane, and the
// instructions the steps use as the processor's manual defines them (its
// operand order is the reverse of the text's).
class VectorUnitEmulation {
public:
    explicit VectorUnitEmulation(const VectorStepConstants& constants)
    {
        std::memcpy(memory, &constants, sizeof constants);
    }

    Lanes& Register(int number) { return vectors.at(static_cast<std::size_t>(number)); }

    void Run(const std::vector<Instruction>& program)
    {
        for (const Instruction& instruction : program) Execute(instruction);
    }

private:
    static constexpr std::uint64_t kLow52 = (std::uint64_t{1} << 52) - 1;

    std::array<Lanes, 32> vectors{};
    std::array<std::uint8_t, 8> masks{};
    unsigned char memory[sizeof(VectorStepConstants)] = {};

    // The destination, lane by lane, where its write mask lets it.
    template <class Lane>
    void Write(const Operand& destination, const Lane& lane)
    {
        Lanes result = Register(destination.number);
        const std::uint8_t mask =
            destination.writeMask < 0 ? 0xFF : masks.at(static_cast<std::size_t>(destination.writeMask));
        for (std::size_t l = 0; l < 8; ++l)
            if (mask >> l & 1) result[l] = lane(l);
        Register(destination.number) = result;
    }

    void Execute(const Instruction& instruction)
    {
        const std::string& m = instruction.mnemonic;
        const std::vector<Operand>& o = instruction.operands;
        const Operand& destination = o.back();
        const auto in = [&](std::size_t i) { return Register(o[i].number); };
        if (m == "vpbroadcastq") {
            std::uint64_t v = 0;
            std::memcpy(&v, memory + o[0].value, sizeof v);
            Write(destination, [&](std::size_t) { return v; });
        } else if (m == "vpandq" || m == "vporq" || m == "vpxorq" || m == "vpaddq") {
            const Lanes a = in(1), b = in(0);
            Write(destination, [&](std::size_t l) {
                if (m == "vpandq") return a[l] & b[l];
                if (m == "vporq") return a[l] | b[l];
                if (m == "vpxorq") return a[l] ^ b[l];
                return a[l] + b[l];
            });
        } else if (m == "vpsrlq" || m == "vpsllq") {
            const std::uint64_t count = o[0].value;
            const Lanes a = in(1);
            Write(destination, [&](std::size_t l) -> std::uint64_t {
                if (count > 63) return 0;
                return m == "vpsrlq" ? a[l] >> count : a[l] << count;
            });
        } else if (m == "vpmadd52luq" || m == "vpmadd52huq") {
            // The product of the two low 52-bit parts, its low or high 52
            // bits added to the destination.
            const Lanes a = in(1), b = in(0), d = Register(destination.number);
            Write(destination, [&](std::size_t l) {
                const unsigned __int128 p = static_cast<unsigned __int128>(a[l] & kLow52) *
                                            static_cast<unsigned __int128>(b[l] & kLow52);
                const auto part = static_cast<std::uint64_t>(m == "vpmadd52luq" ? p : p >> 52) & kLow52;
                return d[l] + part;
            });
        } else if (m == "vpmovq2m") {
            const Lanes a = in(0);
            std::uint8_t k = 0;
            for (std::size_t l = 0; l < 8; ++l) k |= static_cast<std::uint8_t>((a[l] >> 63) << l);
            masks.at(static_cast<std::size_t>(destination.number)) = k;
        } else if (m == "vpshldq") {
            // The concatenation of the first source (high) and the second
            // (low) shifted left, its high half.
            const std::uint64_t count = o[0].value & 63;
            const Lanes high = in(2), low = in(1);
            Write(destination, [&](std::size_t l) {
                return count == 0 ? high[l] : high[l] << count | low[l] >> (64 - count);
            });
        } else if (m == "vmovdqa64") {
            const Lanes a = in(0);
            Write(destination, [&](std::size_t l) { return a[l]; });
        } else if (m == "vpternlogq") {
            // Bit by bit, the immediate's bit at (destination, first source,
            // second source) as a three-bit index.
            const auto table = static_cast<std::uint8_t>(o[0].value);
            const Lanes a = Register(destination.number), b = in(2), c = in(1);
            Write(destination, [&](std::size_t l) {
                std::uint64_t r = 0;
                for (int index = 0; index < 8; ++index) {
                    if (!(table >> index & 1)) continue;
                    r |= (index & 4 ? a[l] : ~a[l]) & (index & 2 ? b[l] : ~b[l]) & (index & 1 ? c[l] : ~c[l]);
                }
                return r;
            });
        } else if (m == "vpcmpuq") {
            const Lanes a = in(2), b = in(1);
            std::uint8_t k = 0;
            for (std::size_t l = 0; l < 8; ++l) {
                bool holds = false;
                switch (o[0].value) {
                    case 0:
                        holds = a[l] == b[l];
                        break;
                    case 1:
                        holds = a[l] < b[l];
                        break;
                    case 2:
                        holds = a[l] <= b[l];
                        break;
                    case 4:
                        holds = a[l] != b[l];
                        break;
                    case 5:
                        holds = a[l] >= b[l];
                        break;
                    case 6:
                        holds = a[l] > b[l];
                        break;
                    default:
                        throw std::runtime_error("a comparison the emulation does not know");
                }
                k |= static_cast<std::uint8_t>(holds) << l;
            }
            masks.at(static_cast<std::size_t>(destination.number)) = k;
        } else {
            throw std::runtime_error("an instruction the emulation does not know: " + m);
        }
    }
};

// VectorSteps through the emulation: the constants' text once, then the
// step's text `steps` times on zmm16.
void EmulatedVectorSteps(Lanes& x, std::uint64_t q, std::int32_t steps)
{
    static const std::vector<Instruction> load = Decoded(KALMIRA_VECTOR_CONSTANTS);
    static const std::vector<Instruction> step = Decoded(KALMIRA_VECTOR_STEP("zmm16"));
    VectorUnitEmulation unit(VectorStepConstantsFor(q));
    unit.Run(load);
    unit.Register(16) = x;
    for (std::int32_t s = 0; s < steps; ++s) unit.Run(step);
    x = unit.Register(16);
}

// ---------------------------------------------------------------------------
// The tests, on the vector unit and through the emulation.

struct StepsUnder {
    const char* name;
    void (*steps)(Lanes& x, std::uint64_t q, std::int32_t steps);
    bool needsTheUnit;
};

// Shown as its name where a test fails.
void PrintTo(const StepsUnder& under, std::ostream* out)
{
    *out << under.name;
}

void OnTheUnit(Lanes& x, std::uint64_t q, std::int32_t steps)
{
    VectorSteps(x, q, steps);
}

class VectorUnitSteps : public testing::TestWithParam<StepsUnder> {
protected:
    void SetUp() override
    {
        if (GetParam().needsTheUnit && !VectorStepsAllowed())
            GTEST_SKIP() << "this processor has no AVX-512 IFMA and VBMI2";
        EstablishFloatingPointSetting();
    }
    static void Steps(Lanes& x, std::uint64_t q, std::int32_t steps) { GetParam().steps(x, q, steps); }
};

// Each row: eight significands and the factor, one step. The rows put the
// product's rounding on its edges: exact ties with the kept part even and
// odd (q = 1.5 and x = 2 mod 4 above 4/3, x odd below), products just below
// and just above 2 (the normalising shift), all ones rounded up to the next
// power of two, a factor of 1, and the largest significands.
TEST_P(VectorUnitSteps, OneStepRoundsAsTheX87Unit)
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
        Steps(x, row.q, 1);
        for (std::size_t l = 0; l < 8; ++l)
            EXPECT_EQ(x[l], X87Steps(row.x[l], row.q, 1).bits) << row.what << ", lane " << l;
    }
}

// Random significands and factors, some of few bits (many exact products
// and ties), chains of up to 40 steps.
TEST_P(VectorUnitSteps, ChainsOfStepsRoundAsTheX87Unit)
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
        Steps(x, q, steps);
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
TEST_P(VectorUnitSteps, ExponentAfterStepsIsTheX87Units)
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
            Steps(x, row.q, row.steps);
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

INSTANTIATE_TEST_SUITE_P(Both, VectorUnitSteps,
                         testing::Values(StepsUnder{"OnTheVectorUnit", OnTheUnit, true},
                                         StepsUnder{"Emulated", EmulatedVectorSteps, false}),
                         [](const testing::TestParamInfo<StepsUnder>& row) { return row.param.name; });

}  // namespace
}  // namespace kalmira

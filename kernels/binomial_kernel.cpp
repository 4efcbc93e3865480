// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <queue>
#include <vector>

#include "common/run_control.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/binomial_term.h"
#include "kernels/cumulative_sums.h"
#include "kernels/kernel_support.h"
#include "kernels/term_engine.h"
#include "kernels/vector_steps.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Terms of one side of n/2 go through BinomialPasses side by side, six at a
// time: a pass is one division and three multiplications in a chain of about
// 33 cycles, the x87 unit starts a division only every 5 cycles or so, and
// six chains are what the eight x87 registers hold next to pm and qm.
constexpr std::size_t kLanes = 6;
using LaneTerms = std::array<BinomialTerm, kLanes>;
using LaneStates = std::array<BinomialState, kLanes>;
using LaneValues = std::array<extended, kLanes>;

// Step-3 passes between two rescalings (StepThreeChunkPasses): always 128,
// as every pass multiplies by at most 2^33 and 2^8192 * 2^(33 * 128) is still
// far below the largest extended; up to 1024 where the factors are smaller.
constexpr std::int32_t kStepThreeChunk = 128;
constexpr std::int32_t kLongestStepThreeChunk = 1024;
// Step-4 passes between two rescalings: |qm| < 2, and 2^8192 * 2^4096 is far
// below the largest extended as well.
constexpr std::int32_t kStepFourChunk = 4096;

// The integers of the next pass: the divisor k - j of every lane, then the
// factor n - j. The loop counts them down itself, in memory, where fidivl and
// fimull read them.
using PassIntegers = std::array<std::int32_t, kLanes + 1>;

// One step-3 pass of every lane for the asm statements below: the lanes in
// st(0) .. st(5), pm in st(6), qm in st(7); fxch brings a lane to st(0), where
// fidivl and fimull work, and back. AFTERn is inserted after lane n's pass.
#define KALMIRA_BINOMIAL_PASS(AFTER1, AFTER3, AFTER5) \
    ".irp lane,0,1,2,3,4,5\n\t"                       \
    ".if \\lane\n\t"                                  \
    "fxch %%st(\\lane)\n\t"                           \
    ".endif\n\t"                                      \
    "fidivl \\lane*4(%[ints])\n\t"                    \
    "fimull 24(%[ints])\n\t"                          \
    ".if %c[exact] == 0\n\t"                          \
    "fmul %%st(6), %%st\n\t"                          \
    "fmul %%st(7), %%st\n\t"                          \
    ".endif\n\t"                                      \
    ".if \\lane\n\t"                                  \
    "fxch %%st(\\lane)\n\t"                           \
    ".endif\n\t"                                      \
    "decl \\lane*4(%[ints])\n\t"                      \
    ".if \\lane == 1\n\t" AFTER1                      \
    ".endif\n\t"                                      \
    ".if \\lane == 3\n\t" AFTER3                      \
    ".endif\n\t"                                      \
    ".if \\lane == 5\n\t" AFTER5                      \
    ".endif\n\t"                                      \
    ".endr\n\t"                                       \
    "decl 24(%[ints])\n\t"

#define KALMIRA_BINOMIAL_LOAD_LANES \
    "fldt %[qm]\n\t"                \
    "fldt %[pm]\n\t"                \
    ".irp lane,5,4,3,2,1,0\n\t"     \
    "fldt \\lane*16(%[r])\n\t"      \
    ".endr\n\t"

#define KALMIRA_BINOMIAL_STORE_LANES \
    ".irp lane,0,1,2,3,4,5\n\t"      \
    "fstpt \\lane*16(%[r])\n\t"      \
    ".endr\n\t"                      \
    "fstp %%st(0)\n\t"               \
    "fstp %%st(0)\n\t"

#define KALMIRA_X87_CLOBBERS "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

// count (>= 1) step-3 passes on all lanes: r := r / (k - j) * (n - j) * pm *
// qm, the last two left out when exact (BinomialPasses' rule). The lanes, pm
// and qm stay in the eight x87 registers for the whole chunk; the integers
// come from memory through fidivl and fimull, which convert the 32-bit
// integer exactly and round once, the same bits as dividing by the integer
// converted to extended, and need no register.
template <bool exact>
void StepThreeChunk(LaneValues& r, PassIntegers& ints, std::int32_t count, extended pm, extended qm)
{
    std::int64_t left = count;
    asm volatile(
        KALMIRA_BINOMIAL_LOAD_LANES
        "1:\n\t"
        KALMIRA_BINOMIAL_PASS("", "", "")
        "dec %[left]\n\t"
        "jnz 1b\n\t"
        KALMIRA_BINOMIAL_STORE_LANES
        : [left] "+r"(left)
        : [r] "r"(r.data()), [ints] "r"(ints.data()), [pm] "m"(pm), [qm] "m"(qm), [exact] "i"(exact ? 1 : 0)
        : "memory", "cc", KALMIRA_X87_CLOBBERS);
    static_assert(sizeof(extended) == 16 && kLanes == 6, "the loop above addresses six 16-byte lanes");
}

// Three vector registers of step-4 chains beside the lanes: each takes one
// step every two passes, about as long as a step takes, so that 24 chains
// make 24 multiplications while the lanes make 12 passes.
constexpr std::size_t kVectorChains = 24;
struct VectorChains {
    std::array<std::uint64_t, kVectorChains> x{};
    VectorStepConstants constants;
};

// StepThreeChunk for a chunk that is not exact, with the chains of the first
// `registers` (1 to 3) vector registers taking count / 2 steps on the way.
template <int registers>
KALMIRA_VECTOR_TARGET void StepThreeChunkWithVectorSteps(LaneValues& r, PassIntegers& ints,
                                                         std::int32_t count, extended pm, extended qm,
                                                         VectorChains& chains)
{
    std::int64_t pairs = count / 2;
    const std::int64_t odd = count % 2;
    asm volatile(
        KALMIRA_VECTOR_CONSTANTS
        "vmovdqu64 0(%[x]), %%zmm16\n\t"
        "vmovdqu64 64(%[x]), %%zmm17\n\t"
        "vmovdqu64 128(%[x]), %%zmm23\n\t"
        KALMIRA_BINOMIAL_LOAD_LANES
        "test %[pairs], %[pairs]\n\t"
        "jz 2f\n"
        "1:\n\t"
        KALMIRA_BINOMIAL_PASS(KALMIRA_VECTOR_STEP("zmm16"), "",
                              ".if %c[registers] >= 2\n\t" KALMIRA_VECTOR_STEP("zmm17") ".endif\n\t")
        KALMIRA_BINOMIAL_PASS("", ".if %c[registers] >= 3\n\t" KALMIRA_VECTOR_STEP("zmm23") ".endif\n\t", "")
        "dec %[pairs]\n\t"
        "jnz 1b\n"
        "2:\n\t"
        "test %[odd], %[odd]\n\t"
        "jz 3f\n\t"
        KALMIRA_BINOMIAL_PASS("", "", "")
        "3:\n\t"
        KALMIRA_BINOMIAL_STORE_LANES
        "vmovdqu64 %%zmm16, 0(%[x])\n\t"
        "vmovdqu64 %%zmm17, 64(%[x])\n\t"
        "vmovdqu64 %%zmm23, 128(%[x])\n\t"
        "vzeroupper"
        : [pairs] "+r"(pairs)
        : [r] "r"(r.data()), [ints] "r"(ints.data()), [pm] "m"(pm), [qm] "m"(qm), [exact] "i"(0),
          [odd] "r"(odd), [x] "r"(chains.x.data()), [vc] "r"(&chains.constants), [registers] "i"(registers)
        : "memory", "cc", KALMIRA_X87_CLOBBERS, KALMIRA_VECTOR_CLOBBERS);
    static_assert(kVectorChains == 3 * 8, "the loop above steps up to three registers of eight chains");
}

// count (>= 1) step-4 passes on all lanes: r := qm * r, qm in st(0) and the
// lanes in st(1) .. st(6).
void StepFourChunk(LaneValues& r, std::int32_t count, extended qm)
{
    std::int64_t left = count;
    asm volatile(
        ".irp lane,5,4,3,2,1,0\n\t"
        "fldt \\lane*16(%[r])\n\t"
        ".endr\n\t"
        "fldt %[qm]\n"
        "1:\n\t"
        ".irp lane,1,2,3,4,5,6\n\t"
        "fmul %%st, %%st(\\lane)\n\t"
        ".endr\n\t"
        "dec %[left]\n\t"
        "jnz 1b\n\t"
        "fstp %%st(0)\n\t"
        ".irp lane,0,1,2,3,4,5\n\t"
        "fstpt \\lane*16(%[r])\n\t"
        ".endr"
        : [left] "+r"(left)
        : [r] "r"(r.data()), [qm] "m"(qm)
        : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// Step-4 passes per lane for each step of the vector chains in
// StepFourChunkWithVectorSteps: eight rounds of the six lanes take about as
// long as a vector step.
constexpr std::int32_t kPassesPerVectorStep = 8;

// rows * kPassesPerVectorStep step-4 passes on all lanes as in StepFourChunk,
// with every vector chain taking `rows` steps on the way.
KALMIRA_VECTOR_TARGET void StepFourChunkWithVectorSteps(LaneValues& r, std::int32_t rows, extended qm,
                                                        VectorChains& chains)
{
    std::int64_t left = rows;
    asm volatile(
        KALMIRA_VECTOR_CONSTANTS
        "vmovdqu64 0(%[x]), %%zmm16\n\t"
        "vmovdqu64 64(%[x]), %%zmm17\n\t"
        "vmovdqu64 128(%[x]), %%zmm23\n\t"
        ".irp lane,5,4,3,2,1,0\n\t"
        "fldt \\lane*16(%[r])\n\t"
        ".endr\n\t"
        "fldt %[qm]\n"
        "1:\n\t"
        ".rept 8\n\t"
        ".irp lane,1,2,3,4,5,6\n\t"
        "fmul %%st, %%st(\\lane)\n\t"
        ".endr\n\t"
        ".endr\n\t"
        KALMIRA_VECTOR_STEP("zmm16")
        KALMIRA_VECTOR_STEP("zmm17")
        KALMIRA_VECTOR_STEP("zmm23")
        "dec %[left]\n\t"
        "jnz 1b\n\t"
        "fstp %%st(0)\n\t"
        ".irp lane,0,1,2,3,4,5\n\t"
        "fstpt \\lane*16(%[r])\n\t"
        ".endr\n\t"
        "vmovdqu64 %%zmm16, 0(%[x])\n\t"
        "vmovdqu64 %%zmm17, 64(%[x])\n\t"
        "vmovdqu64 %%zmm23, 128(%[x])\n\t"
        "vzeroupper"
        : [left] "+r"(left)
        : [r] "r"(r.data()), [qm] "m"(qm), [x] "r"(chains.x.data()), [vc] "r"(&chains.constants)
        : "memory", "cc", KALMIRA_X87_CLOBBERS, KALMIRA_VECTOR_CLOBBERS);
    static_assert(kPassesPerVectorStep == 8, "the loop above makes eight rounds of the lanes a step");
}

// A term of one side of n/2 on its way through BinomialPasses: its index in
// the sum, the term, and the state of its passes.
struct PendingTerm {
    std::int64_t index = 0;
    BinomialTerm term;
    BinomialState state;
    std::int32_t stepFourDone = 0;  // multiplications made on the vector unit

    std::int32_t StepFourLeft() const { return term.n - 2 * term.k - stepFourDone; }
};

// Terms that go through the passes together: all on one side of n/2, so they
// share pm and qm. At most this many, so that the batch stays small; enough
// that the vector chains find the step 4 of earlier groups to make while the
// lanes make step 3 of later ones.
constexpr std::size_t kBatchTerms = 20 * kLanes;
using Batch = std::vector<PendingTerm>;

// Polls for a stopped run every 64 chunks of lane work.
class ChunkCounter {
public:
    void Chunk()
    {
        if ((++chunks & 0x3F) == 0) PollCancel();
    }

private:
    std::uint32_t chunks = 0;
};

// Step 4 of the batch's terms on the vector chains: while the lanes make step
// 3 of later terms (StepThreeChunkWithVectorSteps), and beside the x87 lanes
// once step 3 of the batch is done (StepFourWithVectorSteps). A chain cannot
// stop midway through a chunk, so a term takes a chain only for chunks its
// steps fill; it waits, or goes on in an x87 lane, when they no longer do.
// The chains hold significands: a term enters with its r taken apart into
// significand and exponent, and leaves with the exponent its steps made
// (ExponentAfterSteps) added to its count of rescalings. Terms whose r is not
// positive (negative factors) stay out of the chains.
class VectorStepFour {
public:
    explicit VectorStepFour(Batch& batch) : batch(batch)
    {
        const BinomialTerm& term = batch[0].term;
        qm = term.qSplit.significand;
        // A negative qm would flip signs the chains do not carry.
        enabled = !term.stepFourExact && qm > 0.0L && VectorStepsAllowed();
        if (!enabled) return;
        chains.constants = VectorStepConstantsFor(SignificandOf(qm).bits);
        log2Qm = std::log2(qm);
    }

    bool Enabled() const { return enabled; }

    // Terms [0, count) of the batch have finished step 3.
    void StepThreeDone(std::size_t count)
    {
        if (!enabled) return;
        for (std::size_t t = finished; t < count; ++t) {
            const extended r = batch[t].state.r;
            if (r > 0.0L && std::isfinite(r)) Wait(t);
        }
        finished = count;
    }

    // Before a chunk in which every chain takes `steps` steps: terms with
    // fewer left give up their chain, free chains take the waiting terms
    // with the most left. Whether any chain has a term.
    bool Prepare(std::int32_t steps)
    {
        if (!enabled || steps <= 0) return false;
        for (std::size_t c = 0; c < kVectorChains; ++c) {
            if (slots[c].term >= 0 && Left(slots[c].term) < steps) Leave(c);
        }
        // The chains in use first, so that fewer registers step.
        std::size_t last = kVectorChains;
        for (std::size_t c = 0; c < last; ++c) {
            if (slots[c].term >= 0) continue;
            while (last > c + 1 && slots[last - 1].term < 0) --last;
            if (last == c + 1) break;
            --last;
            slots[c] = slots[last];
            chains.x[c] = chains.x[last];
            slots[last] = Slot{};
        }
        for (std::size_t c = 0; c < kVectorChains; ++c) {
            if (slots[c].term >= 0) continue;
            const std::ptrdiff_t t = Longest(steps);
            if (t < 0) break;
            Enter(c, static_cast<std::size_t>(t));
        }
        return Busy();
    }

    VectorChains& Chains() { return chains; }

    // The vector registers whose chains have terms (the chains in use come
    // first after Prepare).
    int Registers() const
    {
        std::size_t used = 0;
        for (std::size_t c = 0; c < kVectorChains; ++c)
            if (slots[c].term >= 0) used = c + 1;
        return static_cast<int>((used + 7) / 8);
    }

    // After the chunk: every chain with a term has taken `steps` steps.
    void Advance(std::int32_t steps)
    {
        for (Slot& slot : slots) {
            if (slot.term < 0) continue;
            slot.steps += steps;
            batch[static_cast<std::size_t>(slot.term)].stepFourDone += steps;
        }
    }

    // Whether any chain has a term.
    bool Busy() const
    {
        return std::any_of(slots.begin(), slots.end(), [](const Slot& slot) { return slot.term >= 0; });
    }

    // Every term leaves its chain and waits.
    void LeaveAll()
    {
        for (std::size_t c = 0; c < kVectorChains; ++c)
            if (slots[c].term >= 0) Leave(c);
    }

    // Takes the waiting term with the most steps left, at least `steps`;
    // -1 if there is none.
    std::ptrdiff_t Longest(std::int32_t steps)
    {
        if (waiting.empty() || waiting.top().left < steps) return -1;
        const std::size_t t = waiting.top().term;
        waiting.pop();
        return static_cast<std::ptrdiff_t>(t);
    }

    // A term taken by Longest waits again if it has steps left.
    void Wait(std::size_t t)
    {
        if (batch[t].StepFourLeft() > 0) waiting.push({batch[t].StepFourLeft(), t});
    }

private:
    struct Slot {
        std::ptrdiff_t term = -1;
        extended in = 1.0L;  // the significand it entered with, in [1, 2)
        std::int64_t steps = 0;
    };

    // A waiting term; its steps left do not change while it waits.
    struct Waiting {
        std::int32_t left;
        std::size_t term;
        bool operator<(const Waiting& other) const { return left < other.left; }
    };

    std::int32_t Left(std::ptrdiff_t t) const { return batch[static_cast<std::size_t>(t)].StepFourLeft(); }

    void Enter(std::size_t c, std::size_t t)
    {
        PendingTerm& pending = batch[t];
        const Significand s = SignificandOf(pending.state.r);
        pending.state.shifts += s.exponent;
        slots[c] = {static_cast<std::ptrdiff_t>(t), FromSignificand(s.bits), 0};
        chains.x[c] = s.bits;
    }

    void Leave(std::size_t c)
    {
        Slot& slot = slots[c];
        PendingTerm& pending = batch[static_cast<std::size_t>(slot.term)];
        pending.state.r = FromSignificand(chains.x[c]);
        pending.state.shifts += ExponentAfterSteps(slot.in, log2Qm, slot.steps, chains.x[c]);
        Wait(static_cast<std::size_t>(slot.term));
        slot = Slot{};
    }

    Batch& batch;
    extended qm = 1.0L;
    extended log2Qm = 0.0L;
    bool enabled = false;
    std::size_t finished = 0;
    std::priority_queue<Waiting> waiting;  // finished, positive, in no chain, not in an x87 lane
    std::array<Slot, kVectorChains> slots;
    VectorChains chains;
};

// The passes of the next step-3 chunk from pass j on, where kMin is the
// smallest lane's k: as many as keep every lane within the range. A lane
// starts below 2^8192 (RescaleIfLarge), and a pass multiplies it by
// (n - j') / (k - j') * |pm| * |qm| < 4 n / (kMin - j - count + 1), below
// 2^bits: count * bits <= 8000 keeps it below 2^16192. 128 passes always
// do, with bits at most 33; longer chunks cost less between chunks.
std::int32_t StepThreeChunkPasses(std::int32_t n, std::int32_t kMin, std::int32_t j)
{
    std::int32_t count = std::min(kMin - j, kLongestStepThreeChunk);
    while (count > kStepThreeChunk) {
        const std::int32_t smallest = kMin - j - count + 1;
        const int bits = 2 + std::bit_width(static_cast<std::uint32_t>(n / smallest));
        if (count * bits <= 8000) break;
        count /= 2;
    }
    return count;
}

// Step 3 of six terms side by side while all six have passes left, then each
// lane alone for the few it has more (step 4 is left for later by starting
// it at its end). Each lane performs exactly its own term's operations in
// order; when a lane rescales does not matter (rescaling is exact), and the
// bound of BinomialPasses holds for every lane.
LaneStates StepThreeSideBySide(const LaneTerms& t, VectorStepFour& vector, ChunkCounter& counter)
{
    const std::int32_t n = t[0].n;
    const extended pm = t[0].pSplit.significand;
    const extended qm = t[0].qSplit.significand;
    LaneValues r;
    r.fill(1.0L);
    std::array<std::int64_t, kLanes> shifts{};
    std::int32_t kMin = t[0].k;
    for (const BinomialTerm& term : t) kMin = std::min(kMin, term.k);
    std::int32_t j = 0;
    while (j < kMin) {
        const std::int32_t count = StepThreeChunkPasses(n, kMin, j);
        PassIntegers ints;
        for (std::size_t l = 0; l < kLanes; ++l) ints[l] = t[l].k - j;
        ints[kLanes] = n - j;
        if (t[0].passExact) {
            StepThreeChunk<true>(r, ints, count, pm, qm);
        } else if (vector.Prepare(count / 2)) {
            switch (vector.Registers()) {
                case 1:
                    StepThreeChunkWithVectorSteps<1>(r, ints, count, pm, qm, vector.Chains());
                    break;
                case 2:
                    StepThreeChunkWithVectorSteps<2>(r, ints, count, pm, qm, vector.Chains());
                    break;
                default:
                    StepThreeChunkWithVectorSteps<3>(r, ints, count, pm, qm, vector.Chains());
                    break;
            }
            vector.Advance(count / 2);
        } else {
            StepThreeChunk<false>(r, ints, count, pm, qm);
        }
        j += count;
        for (std::size_t l = 0; l < kLanes; ++l) RescaleIfLarge(r[l], shifts[l]);
        counter.Chunk();
    }
    LaneStates state;
    for (std::size_t l = 0; l < kLanes; ++l)
        state[l] = BinomialPasses(t[l], {r[l], shifts[l]}, j, n - 2 * t[l].k, false);
    return state;
}

// Step 4 of the terms the vector chains carry, after step 3 of the batch:
// rounds of the six longest waiting terms on the x87 unit with the vector
// chains beside them, until no term has steps left.
void StepFourWithVectorSteps(Batch& batch, VectorStepFour& vector, ChunkCounter& counter)
{
    const extended qm = batch[0].term.qSplit.significand;
    for (;;) {
        std::array<std::size_t, kLanes> lane{};
        std::size_t used = 0;
        for (std::ptrdiff_t t; used < kLanes && (t = vector.Longest(1)) >= 0; ++used)
            lane[used] = static_cast<std::size_t>(t);
        if (used == 0) {
            if (!vector.Busy()) return;
            // Only the chains have terms left: back to the x87 unit with them.
            vector.LeaveAll();
            continue;
        }
        std::int32_t count = kStepFourChunk;
        for (std::size_t l = 0; l < used; ++l) count = std::min(count, batch[lane[l]].StepFourLeft());
        LaneValues r;
        r.fill(1.0L);
        for (std::size_t l = 0; l < used; ++l) r[l] = batch[lane[l]].state.r;
        const std::int32_t rows = count / kPassesPerVectorStep;
        if (rows > 0 && vector.Prepare(rows)) {
            count = rows * kPassesPerVectorStep;
            StepFourChunkWithVectorSteps(r, rows, qm, vector.Chains());
            vector.Advance(rows);
        } else {
            StepFourChunk(r, count, qm);
        }
        for (std::size_t l = 0; l < used; ++l) {
            PendingTerm& pending = batch[lane[l]];
            pending.state.r = r[l];
            RescaleIfLarge(pending.state.r, pending.state.shifts);
            pending.stepFourDone += count;
            vector.Wait(lane[l]);
        }
        counter.Chunk();
    }
}

// Step 4 of every term of the batch still to make it (all of it when the
// vector chains are not used, else the terms they cannot carry): n - 2k
// multiplications by qm each, six chains at a time. Each round takes the six terms with the most
// multiplications left, so that the chains end together and no lane idles
// while others still have long chains; a lane with no term left computes a
// copy of 1 that nobody reads.
void StepFourSideBySide(Batch& batch, ChunkCounter& counter)
{
    const extended qm = batch[0].term.qSplit.significand;
    std::vector<std::int32_t> left(batch.size());
    for (std::size_t t = 0; t < batch.size(); ++t) left[t] = batch[t].StepFourLeft();
    std::vector<std::size_t> order(batch.size());
    for (;;) {
        for (std::size_t t = 0; t < order.size(); ++t) order[t] = t;
        const std::size_t lanes = std::min(kLanes, order.size());
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(lanes), order.end(),
                          [&](std::size_t x, std::size_t y) { return left[x] > left[y]; });
        std::int32_t count = kStepFourChunk;
        std::size_t used = 0;
        for (; used < lanes && left[order[used]] > 0; ++used) count = std::min(count, left[order[used]]);
        if (used == 0) return;
        LaneValues r;
        r.fill(1.0L);
        for (std::size_t l = 0; l < used; ++l) r[l] = batch[order[l]].state.r;
        StepFourChunk(r, count, qm);
        for (std::size_t l = 0; l < used; ++l) {
            BinomialState& state = batch[order[l]].state;
            state.r = r[l];
            RescaleIfLarge(state.r, state.shifts);
            left[order[l]] -= count;
        }
        counter.Chunk();
    }
}

// BinomialPasses for every term of the batch, side by side (step 4 of the
// earlier groups in the vector chains while later ones make step 3), then
// the final rounding into the block; a group of lanes whose rounding faulted is
// computed again by the plain term function, which raises the fault.
template <class Plain>
void FinishBatch(Batch& batch, Block& block, const Plain& plain, ChunkCounter& counter)
{
    VectorStepFour vector(batch);
    for (std::size_t g = 0; g < batch.size(); g += kLanes) {
        const std::size_t lanes = std::min(kLanes, batch.size() - g);
        // Fewer terms still go side by side, the last one repeated: a lane
        // costs little more than the time of one chain.
        LaneTerms terms;
        for (std::size_t l = 0; l < kLanes; ++l) terms[l] = batch[g + std::min(l, lanes - 1)].term;
        const LaneStates state = StepThreeSideBySide(terms, vector, counter);
        for (std::size_t l = 0; l < lanes; ++l) batch[g + l].state = state[l];
        vector.StepThreeDone(g + lanes);
    }
    if (!batch[0].term.stepFourExact) {
        if (vector.Enabled()) StepFourWithVectorSteps(batch, vector, counter);
        // Terms the chains cannot carry (negative ones) have all their steps left.
        StepFourSideBySide(batch, counter);
    }
    for (std::size_t g = 0; g < batch.size(); g += kLanes) {
        const std::size_t lanes = std::min(kLanes, batch.size() - g);
        // Only the final rounding can fault (a value above the range).
        ClearFaultFlags();
        LaneValues r{};
        for (std::size_t l = 0; l < lanes; ++l)
            r[l] = RoundedValue<Unchecked>(BinomialValue(batch[g + l].term, batch[g + l].state));
        const bool faulted = AnyFault(r);
        for (std::size_t l = 0; l < lanes; ++l) {
            const std::int64_t i = batch[g + l].index;
            if (faulted)
                block.Store(i, plain(i));
            else
                block.Value(i, r[l]);
        }
    }
    batch.clear();
}

void BinomBlock(std::int32_t n, extended p, std::int64_t a, std::int64_t b, Block& block)
{
    // The term as BinomVert computes it, without its progress: the sum
    // reports its own.
    const auto plain = [&](std::int64_t i) {
        return Captured(
            [&] { return BinomialTermValue<Checked>(n, static_cast<std::int32_t>(i), p, false); });
    };
    if (!std::isfinite(p)) {
        for (std::int64_t i = a; i < b; ++i) block.Store(i, plain(i));
        return;
    }
    // Terms that are not negligible go into batches of one side of n/2.
    ChunkCounter counter;
    Batch batch;
    batch.reserve(kBatchTerms);
    bool batchReduced = false;
    for (std::int64_t i = a; i < b; ++i) {
        const BinomialTerm term = ReduceBinomial(n, static_cast<std::int32_t>(i), p);
        if (BinomialNegligible(term)) {
            block.Value(i, BinomialZero(term));
            continue;
        }
        const bool reduced = 2 * i > n;
        if (!batch.empty() && (reduced != batchReduced || batch.size() == kBatchTerms))
            FinishBatch(batch, block, plain, counter);
        batchReduced = reduced;
        batch.push_back({i, term, {}});
    }
    if (!batch.empty()) FinishBatch(batch, block, plain, counter);
}

// The largest i in [0, top] for which negligible(i) holds, or -1: a binary
// search that keeps only values it has seen to be negligible.
template <class Negligible>
std::int64_t LastNegligible(std::int64_t top, const Negligible& negligible)
{
    std::int64_t lo = -1;
    std::int64_t hi = top;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (negligible(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The smallest i in [bottom, top] for which negligible(i) holds, or top + 1:
// the same search from the other end.
template <class Negligible>
std::int64_t FirstNegligible(std::int64_t bottom, std::int64_t top, const Negligible& negligible)
{
    std::int64_t lo = bottom;
    std::int64_t hi = top + 1;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (negligible(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

// The terms of BinomVertSumme(n, ., p) outside [first, last] are provably
// below half the smallest denormal: each rounds to +-0 and adds nothing, so
// the sum need not visit them. On each side of n/2 a term is computed with
// one p (reduced on the upper side) as C(n, k) |p|^k |q|^(n - k), which grows
// with k as long as k + 1 <= (n + 1) |p| / (|p| + |q|) and falls from
// k >= (n |p| - |q|) / (|p| + |q|) on; a term that BinomialNegligible proves
// negligible where the terms grow bounds every term further out on its side,
// and one where they fall every term further in, and the rounding errors of
// those terms are bounded the same way. The falling end of a side matters
// when the whole other side is negligible (a p far from 1/2): the terms past
// the peak then die long before n/2.
struct TermRange {
    std::int64_t first;
    std::int64_t last;
};

TermRange BinomRelevantTerms(std::int32_t n, extended p)
{
    TermRange range{0, n};
    if (!std::isfinite(p) || n < 2) return range;
    // The highest k at which the exact terms still grow, and the lowest from
    // which they fall, with a margin of 2 for the rounding of the estimates.
    const auto peak = [n](extended side) {
        const extended a = std::fabs(side);
        const extended b = std::fabs(1.0L - side);
        return a + b > 0.0L ? std::floor(static_cast<extended>(n) * a / (a + b)) : -1.0L;
    };
    const auto rising = [&](extended side) {
        const extended a = std::fabs(side);
        const extended b = std::fabs(1.0L - side);
        if (!(a + b > 0.0L)) return std::int64_t{-1};
        return static_cast<std::int64_t>(std::floor((static_cast<extended>(n) + 1.0L) * a / (a + b))) - 2;
    };
    const auto falling = [&](extended side) {
        const extended top = peak(side);
        return top < 0.0L ? std::int64_t{n} + 1 : static_cast<std::int64_t>(top) + 3;
    };
    const auto lowerNegligible = [&](std::int64_t i) {
        return BinomialNegligible(ReduceBinomial(n, static_cast<std::int32_t>(i), p));
    };
    // The upper side by its reduced k = n - i, computed with 1 - p.
    const auto upperNegligible = [&](std::int64_t k) {
        return BinomialNegligible(ReduceBinomial(n, static_cast<std::int32_t>(n - k), p));
    };
    const std::int64_t lowTop = n / 2;
    const std::int64_t highTop = (std::int64_t{n} - 1) / 2;
    const extended reducedP = 1.0L - p;
    // The growing ends: the lowest terms of the lower side, the highest of
    // the upper one.
    range.first = 1 + LastNegligible(std::min(rising(p), lowTop), lowerNegligible);
    range.last = std::int64_t{n} - 1 - LastNegligible(std::min(rising(reducedP), highTop), upperNegligible);
    // The falling ends, towards n/2.
    if (range.last <= lowTop && falling(p) <= lowTop)
        range.last = std::min(range.last, FirstNegligible(falling(p), lowTop, lowerNegligible) - 1);
    if (range.first > lowTop && falling(reducedP) <= highTop)
        range.first = std::max(
            range.first, std::int64_t{n} + 1 - FirstNegligible(falling(reducedP), highTop, upperNegligible));
    return range;
}

}  // namespace

extended FastBinomVertSumme(std::int32_t n, std::int32_t k, extended p)
{
    // Terms above n are 0 and add nothing: s is never -0, so s + 0 is s.
    k = std::min(k, n);
    const double passes = std::max(1.0, static_cast<double>(n) + static_cast<double>(std::max(k, 0)));
    // Term j takes about n + 2 min(j, n - j) operations (k' passes of four,
    // n - 2k' of one): the progress follows that sum.
    const auto workBefore = [n](std::int64_t i) {
        const double nn = std::max(0, n);
        const double h = std::floor(nn / 2.0);
        const double x = std::clamp(static_cast<double>(i), 0.0, nn + 1.0);
        double minSum;  // sum of min(j, n - j) for j < x
        if (x <= h + 1.0)
            minSum = (x - 1.0) * x / 2.0;
        else
            minSum = h * (h + 1.0) / 2.0 + ((nn - h - 1.0) * (nn - h) - (nn - x) * (nn - x + 1.0)) / 2.0;
        return nn * x + 2.0 * std::max(minSum, 0.0) + std::max(0.0, static_cast<double>(i) - x);
    };
    const TermRange relevant = BinomRelevantTerms(n, p);
    return SumInOrder(
        relevant.first, std::min<std::int64_t>(k, relevant.last), passes,
        [&](std::int64_t from, std::int64_t to, Block& block) { BinomBlock(n, p, from, to, block); },
        workBefore, 0.0L, kBatchTerms);
}

}  // namespace kalmira

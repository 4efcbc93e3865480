// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The x87 operations a cumulative sum truly needs, counted from its
// parameters, and its longest chain of dependent operations. "Needed" means:
// every term's own rounded steps, in its own order (the result must keep its
// bits), with the work that is the same for many terms counted once and the
// work that provably cannot change a bit counted not at all. Guards, rescaling
// by powers of two, exponent bookkeeping, conversions of whole numbers and
// the few operations of e^(-mu) are not counted: each is at most one
// operation in many dozens, or none at all in the kernels.
//
// The chain: terms become ready when their own dependent steps are done (a
// term waits for shared work it uses, e.g. the factorial before it), and the
// in-order sum adds each term as soon as both it and the sum before it are
// ready. The longest chain is when the last addition ends, with unlimited
// units; with its many independent terms it is in practice the in-order sum,
// terms x fadd latency.

#include <cstdint>

#include "x87/extended.h"

namespace kalmira::bench {

// Latencies in ns, as measured.
struct Latencies {
    double add = 0;
    double mul = 0;
    double div = 0;
};

struct NeededWork {
    double adds = 0;
    double muls = 0;
    double divs = 0;
    double chainNs = 0;
};

// Binomial, terms 0 .. k: a term that rounds to 0 (BinomialNegligible after
// ReduceBinomial) needs nothing, its addition included (adding a 0 keeps
// the sum). Every other term with reduced count k': k' passes of 1 fdiv and 3
// fmul (1 fdiv and 1 fmul when both significands are +-1, passExact),
// n - 2k' fmul (none when stepFourExact), one fadd. A term is one chain.
NeededWork BinomialWork(std::int32_t n, std::int32_t k, extended p, const Latencies& latency);

// Hypergeometric, terms 0 .. k: each distinct coefficient C(n', k') (k' the
// smaller side) once, k' - 1 steps of 1 fmul and 1 fdiv in one chain; per
// term C(M, i) / C(NGr, n) * C(NGr - M, n - i): 1 fdiv, 1 fmul, 1 fadd.
// Terms outside the support (refused) need nothing.
NeededWork HypergeometricWork(std::int32_t n, std::int32_t NGr, std::int32_t M, std::int32_t k,
                              const Latencies& latency);

// Bits of the exponent whose partial products the power table holds: 2^21
// entries of 16 bytes are 32 MiB, the largest power of two that leaves the
// rest of a run within 64 MB.
inline constexpr int kLowPowerBits = 21;

// Poisson, terms 0 .. k: the factorials 2 .. k as one chain of prefix
// products (k - 1 fmul), mu^i by IntPower's binary method with the squarings
// shared and the partial products of the low kLowPowerBits bits shared (one
// fmul for each needed table entry with two or more bits set, built from the
// entry without its top bit), the high bits' multiplications per term
// (popcount(i >> kLowPowerBits)); per term (e^(-mu) mu^i) / i!: 1 fmul,
// 1 fdiv, 1 fadd.
NeededWork PoissonWork(std::int32_t k, const Latencies& latency);

// Geometric, terms 1 .. k, (1 - p)^(i - 1) * p: the power as for Poisson
// (shared squarings and low-bit table, popcount(m >> kLowPowerBits) fmul per
// term for m = i - 1), then 1 fmul by p and 1 fadd.
NeededWork GeometricWork(std::int32_t k, const Latencies& latency);

}  // namespace kalmira::bench

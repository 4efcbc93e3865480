#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes distribution_vectors.txt: bit-exact results of the distribution
functions whose operations are all basic arithmetic (BinomVert, GeoVert,
HypGeoVert and their sums, and the run's mean and standard deviation),
computed with exact rational arithmetic rounded to double-extended after
every operation, in the order the algorithms give. The guards' logarithms are
left out: every case stays far below the limit, where they cannot refuse.

BinomVert's running product carries its own binary exponent: every operation
rounds to a 64-bit significand with an unbounded exponent, and the result is
rounded once into double-extended (denormals included). The long products
use MPFR through gmpy2 (Debian package python3-gmpy2) at 64 bits with an
exponent range far beyond double-extended, which is that rounding.

Poisson terms go through the x87 unit's 2^x - 1, which no exact oracle can
follow bit for bit: their rows (PoissonNear) carry the exact value at 200
bits, and the test allows a relative error of 2^-56.

Run it again only to add cases; the file is committed; the large binomial
sum takes about a quarter of an hour."""
import math
import random
from fractions import Fraction as F

import gmpy2

from make_number_text_vectors import bits, ext


def mul(a, b): return ext(a * b)
def div(a, b): return ext(a / b)
def add(a, b): return ext(a + b)
def sub(a, b): return ext(a - b)


def sqrt_ext(x):
    """Correctly rounded square root of x >= 0."""
    if x == 0:
        return F(0)
    # scale to an integer with plenty of bits, take the integer root, round once
    e = 0
    while x * F(4) ** e < F(2) ** 260:
        e += 1
    y = x * F(4) ** e
    n = y.numerator * (2 ** 130) ** 2 // y.denominator
    r = math.isqrt(n)
    # r / 2^130 / 2^e approximates sqrt(x) from below within 2^-130 relative;
    # ext() of a value that close rounds the same way unless a tie is near,
    # which the random cases below do not hit
    return ext(F(r, 2 ** 130) / F(2) ** e)


WIDE = gmpy2.context(precision=64, emin=-(2 ** 40), emax=2 ** 40, round=gmpy2.RoundToNearest,
                     subnormalize=False)


def exact(x):
    """An MPFR number as an exact fraction."""
    return F(*x.as_integer_ratio())


def binom_vert(n, k, p):
    if k < 0 or k > n:
        return F(0)
    if n < 2 * k:
        k = n - k
        p = sub(F(1), p)
    q = sub(F(1), p)
    with gmpy2.local_context(WIDE):
        pw = gmpy2.mpfr(p.numerator) / p.denominator  # exact: p is a 64-bit value
        qw = gmpy2.mpfr(q.numerator) / q.denominator
        assert exact(pw) == p and exact(qw) == q
        r = gmpy2.mpfr(1)
        # a multiplication by a power of two is exact: done at the end instead
        exact_pass = power_of_two(p) and power_of_two(q)
        exact_rest = power_of_two(q)
        for j in range(k):
            r = r / (k - j)
            r = r * (n - j)
            if not exact_pass:
                r = r * pw
                r = r * qw
        if not exact_rest:
            for _ in range(n - 2 * k):
                r = qw * r
        # the powers of two as an exponent (2^-(2^31) as a fraction would
        # take gigabytes); the exponent range here is far wider than needed
        if exact_pass:
            r = r * sign_of(p * q) ** k
            r = times_power_of_two(r, log2_of(p * q) * k)
        if exact_rest:
            r = r * sign_of(q) ** (n - 2 * k)
            r = times_power_of_two(r, log2_of(q) * (n - 2 * k))
        if r != 0 and abs(r) < gmpy2.div_2exp(gmpy2.mpfr(1), 16500):
            return F(0)  # below half the smallest denormal
    return ext(exact(r))


def times_power_of_two(r, e):
    return gmpy2.mul_2exp(r, e) if e >= 0 else gmpy2.div_2exp(r, -e)


def sign_of(x):
    return -1 if x < 0 else 1


def log2_of(x):
    """e for |x| = 2^e."""
    a = abs(x)
    return a.numerator.bit_length() - a.denominator.bit_length()


def power_of_two(x):
    a = abs(x)
    return a != 0 and a.numerator & (a.numerator - 1) == 0 and a.denominator & (a.denominator - 1) == 0


def int_power(b, m):
    if m == 0:
        return F(1)
    a = abs(m)
    result = F(1)
    x = b
    while True:
        bit = a & 1
        a >>= 1
        if bit:
            result = mul(result, x)
            if a == 0:
                break
        x = mul(x, x)
    if m < 0:
        result = div(F(1), result)
    return result


def geo_vert(k, p):
    # A p outside 0..1 is refused (a box) and gives 0, before k is looked at.
    if p < 0 or p > 1:
        return F(0)
    if k <= 0:
        return F(0)
    q = sub(F(1), p)
    power = F(1) if k - 1 == 0 else (F(0) if q == 0 else int_power(q, k - 1))
    return mul(power, p)


def binom_koeff(n, k):
    if k > n or k < 0:
        return F(0)
    if n < 2 * k:
        k = n - k
    if k == 0:
        return F(1)
    if k == 1:
        return F(n)
    v = F(n - k + 1)
    for i in range(2, k + 1):
        v = mul(v, F(n - k + i))
        v = div(v, F(i))
    return v


def hyp_geo_vert(n, NGr, M, k):
    if M < k or NGr - M < n - k or n > NGr:
        return F(0)
    a = binom_koeff(M, k)
    b = binom_koeff(NGr, n)
    q = div(a, b)
    c = binom_koeff(NGr - M, n - k)
    return mul(q, c)


def binom_vert_or_negligible(n, k, p):
    """binom_vert, or 0 where C(n, k) p^k (1 - p)^(n - k), even enlarged by
    every rounding, is below half the smallest denormal: the rounded result
    is 0 then. The check is exact (integers and fractions)."""
    q = F(1) - p
    m = n - k
    # (1 + 2^-64)^(4n) < 2 for n < 2^61
    bound = 2 * math.comb(n, k) * abs(p) ** k * abs(q) ** m
    if bound < F(1, 2 ** 16446):
        return F(0)
    return binom_vert(n, k, p)


def poisson_exact(k, mu):
    """e^(-mu) mu^k / k! at 300 bits, rounded into double-extended."""
    if k < 0:
        return F(0)
    with gmpy2.local_context(gmpy2.context(precision=300, emin=-(2 ** 40), emax=2 ** 40)):
        m = gmpy2.mpfr(mu.numerator) / mu.denominator
        value = gmpy2.exp(-m) * m ** k / gmpy2.fac(k)
    return ext(exact(value))


def summe(terms):
    s = F(0)
    for t in terms:
        s = add(s, t)
    return s


def main():
    rnd = random.Random(1216)
    lines = ["# <function> <arguments> <result: sign/exp hex> <significand hex>; p as bits"]

    def p_value():
        return ext(F(rnd.randint(1, 999), 1000)) if rnd.random() < 0.8 else ext(F(rnd.randint(-2000, 3000), 1000))

    def emit(name, args, value):
        se, m = bits(value)
        lines.append(f"{name} {' '.join(str(a) for a in args)} {se} {m}")

    for _ in range(60):
        n = rnd.randint(0, 300)
        k = rnd.randint(-2, n + 3)
        p = p_value()
        pse, pm = bits(p)
        emit("BinomVert", (n, k, pse, pm), binom_vert(n, k, p))
        if n <= 60:
            emit("BinomVertSumme", (n, k, pse, pm), summe(binom_vert(n, i, p) for i in range(0, k + 1)))
        m = mul(F(n), p)
        s2 = mul(mul(F(n), p), sub(F(1), p))
        emit("Mittelwert", (n, pse, pm), m)
        if s2 >= 0:
            emit("Standardabweichung", (n, pse, pm), sqrt_ext(s2))
    for _ in range(60):
        k = rnd.randint(-1, 3000)
        p = p_value()
        pse, pm = bits(p)
        emit("GeoVert", (k, pse, pm), geo_vert(k, p))
        if k <= 400:
            emit("GeoVertSumme", (k, pse, pm), summe(geo_vert(i, p) for i in range(1, k + 1)))
    for _ in range(60):
        NGr = rnd.randint(1, 120)
        M = rnd.randint(0, NGr)
        n = rnd.randint(0, NGr)
        k = rnd.randint(0, n)
        emit("HypGeoVert", (n, NGr, M, k), hyp_geo_vert(n, NGr, M, k))
        emit("HypGeoVertSumme", (n, NGr, M, k), summe(hyp_geo_vert(n, NGr, M, i) for i in range(0, k + 1)))
    # The sound-results table: long products, k outside the support, and
    # denormal results.
    half = ext(F(1, 2))
    pse, pm = bits(half)
    for n, k in ((80000, 40000), (100000, 50000), (1000000, 500000), (100000, 10000), (2147483647, 2147483647)):
        emit("BinomVert", (n, k, pse, pm), binom_vert(n, k, half))
    for n, k, p in ((79462, 39731, ext(F(29, 100))), (20, 25, ext(F(7, 10))), (20, -1, ext(F(7, 10))),
                    (100000, 0, ext(F(1076, 10000))), (3000, 1000, ext(F(1, 10 ** 9))),
                    (300, 200, ext(F(-3, 2)))):
        pse, pm = bits(p)
        emit("BinomVert", (n, k, pse, pm), binom_vert(n, k, p))
    seven = ext(F(7, 10))
    pse, pm = bits(seven)
    emit("BinomVertSumme", (20, 25, pse, pm), summe(binom_vert(20, i, seven) for i in range(0, 21)))
    pse, pm = bits(half)
    emit("BinomVertSumme", (60000, 30000, pse, pm), summe(binom_vert_or_negligible(60000, i, half)
                                                          for i in range(0, 30001)))
    for n, NGr, M, k in ((5, 50, 30, 6), (5, 50, 30, 31), (5, 50, 30, -1)):
        emit("HypGeoVert", (n, NGr, M, k), hyp_geo_vert(n, NGr, M, k))
        emit("HypGeoVertSumme", (n, NGr, M, k), summe(hyp_geo_vert(n, NGr, M, i) for i in range(0, k + 1)))
    for k, mu in ((1553, F(1500)), (1552, F(1500)), (1000, F(11400)), (1700, F(1000)), (8, F(4)),
                  (1754, F(1, 3)), (0, F(11400)), (-1, F(4))):
        mu = ext(mu)
        mse, mm = bits(mu)
        emit("PoissonNear", (k, mse, mm), poisson_exact(k, mu))
    with open("distribution_vectors.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes distribution_vectors.txt: bit-exact results of the distribution
functions whose operations are all basic arithmetic (BinomVert, GeoVert,
HypGeoVert and their sums, and the run's mean and standard deviation),
computed with exact rational arithmetic rounded to double-extended after
every operation, in the order the algorithms give. The guards' logarithms are
left out: every case stays far below the limit, where they cannot refuse.

Run it again only to add cases; the file is committed."""
import math
import random
from fractions import Fraction as F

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


def binom_vert(n, k, p):
    if n < 2 * k:
        k = n - k
        p = sub(F(1), p)
    r = F(1)
    for j in range(k):
        r = div(r, F(k - j))
        r = mul(r, F(n - j))
        r = mul(r, p)
        r = mul(r, sub(F(1), p))
    for _ in range(n - 2 * k):
        r = mul(sub(F(1), p), r)
    return r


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
    if k > n:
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
    with open("distribution_vectors.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

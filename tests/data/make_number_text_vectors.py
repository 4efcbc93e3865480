#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes number_text_vectors.txt: expected texts of ReellAlsText and values of
ReellAusText, computed here with exact rational arithmetic that rounds every
operation to the x87 double-extended format (64-bit significand, ties to even,
denormals), following the two algorithms step by step. It shares no code with
the program, so the program's tests check it against an independent oracle.

Run it again only to add cases; the file is committed."""
import random
from fractions import Fraction as F

MIN_EXP = -16382          # smallest normal exponent
TINY_ULP_EXP = -16445     # exponent of the smallest denormal
OVERFLOW = F(2) ** 16384


def floor_log2(a):
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while F(2) ** e > a:
        e -= 1
    while F(2) ** (e + 1) <= a:
        e += 1
    return e


def round_half_even(q):
    n, r = divmod(q.numerator, q.denominator)
    twice = 2 * r
    if twice > q.denominator or (twice == q.denominator and n % 2 == 1):
        n += 1
    return n


def ext(x):
    """x rounded once to double-extended; None for an overflow."""
    if x == 0:
        return F(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    ulp_exp = max(floor_log2(a) - 63, TINY_ULP_EXP)
    m = round_half_even(a / F(2) ** ulp_exp)
    r = F(m) * F(2) ** ulp_exp
    if r >= OVERFLOW:
        return None
    return sign * r


T1 = [ext(F(10) ** i) for i in range(32)]
T2 = [None] + [ext(F(10) ** (32 * i)) for i in range(1, 16)]
T3 = [None] + [ext(F(10) ** (512 * i)) for i in range(1, 10)]


def scale(v, n):
    """The power-of-ten scaling; None when a step overflows."""
    if n == 0:
        return v
    if n >= 5120:
        return "inf"
    if n <= -5120:
        return F(0)
    a = abs(n)
    factors = [T1[a % 32]]
    if (a // 32) % 16:
        factors.append(T2[(a // 32) % 16])
    if a // 512:
        factors.append(T3[a // 512])
    for f in factors:
        v = ext(v * f) if n > 0 else ext(v / f)
        if v is None:
            return None
    return v


def decimal_exponent(a):
    e = 0
    while F(10) ** e <= a:
        e += 1
    while F(10) ** (e - 1) > a:
        e -= 1
    return e


def reell_als_text(v, precision, exp_digits, sep):
    precision = min(max(precision, 2), 18)
    a = abs(v)
    if a < F(2) ** MIN_EXP:
        return "0"
    e = decimal_exponent(a)
    scaled = scale(a, 18 - e)
    whole = round_half_even(scaled)
    if whole == 10 ** 18:
        whole = 10 ** 17
        e += 1
    digits = str(whole)
    assert len(digits) == 18
    kept = list(digits[:precision])
    if precision < 18 and digits[precision] >= "5":
        i = precision - 1
        while i >= 0 and kept[i] == "9":
            kept[i] = "0"
            i -= 1
        if i < 0:
            kept = ["1"]
            e += 1
        else:
            kept[i] = chr(ord(kept[i]) + 1)
    d = "".join(kept).rstrip("0") or "0"
    out = "-" if v < 0 else ""
    if e > precision or e < -3:
        out += d[0] + (sep + d[1:] if len(d) > 1 else "") + "E"
        shown = e - 1
        if shown < 0:
            out += "-"
        mag = str(abs(shown))
        if 0 <= exp_digits <= 4:
            mag = mag.rjust(exp_digits, "0")
        return out + mag
    if e <= 0:
        return out + "0" + sep + "0" * (-e) + d
    whole_part = d[:e].ljust(e, "0")
    return out + whole_part + (sep + d[e:] if len(d) > e else "")


def reell_aus_text(text, sep):
    """The value, or None for a refused text (form, overflow)."""
    i, n = 0, len(text)
    while i < n and text[i] == " ":
        i += 1
    neg = False
    if i < n and text[i] in "+-":
        neg = text[i] == "-"
        i += 1
    v = F(0)
    seen = False
    overflow = False

    def digit(c):
        nonlocal v, overflow
        if overflow:
            return
        t = ext(v * 10)
        if t is None:
            overflow = True
            return
        t = ext(t + int(c))
        if t is None:
            overflow = True
            return
        v = t

    while i < n and text[i].isdigit():
        digit(text[i]); seen = True; i += 1
    f = 0
    if i < n and text[i] == sep:
        i += 1; seen = True
        while i < n and text[i].isdigit():
            digit(text[i]); f += 1; i += 1
    if not seen:
        return None
    exp = 0
    if i < n and text[i] in "eE":
        i += 1
        eneg = False
        if i < n and text[i] in "+-":
            eneg = text[i] == "-"
            i += 1
        while i < n and text[i].isdigit() and exp < 500:
            exp = exp * 10 + int(text[i]); i += 1
        if eneg:
            exp = -exp
    while i < n and text[i] == " ":
        i += 1
    if i != n or overflow:
        return None
    r = scale(v, exp - f)
    if r is None or r == "inf":
        return None
    return -r if neg else r


def bits(v):
    """sign/exponent and significand of an extended, as hex."""
    if v == 0:
        return "0000", "0000000000000000"
    sign = 0x8000 if v < 0 else 0
    a = abs(v)
    e = floor_log2(a)
    if e < MIN_EXP:
        m = a / F(2) ** TINY_ULP_EXP
        return f"{sign:04x}", f"{int(m):016x}"
    m = a / F(2) ** (e - 63)
    return f"{sign | (e + 16383):04x}", f"{int(m):016x}"


def from_bits(se, m):
    e = se & 0x7FFF
    s = -1 if se & 0x8000 else 1
    if e == 0:
        return s * F(m) * F(2) ** TINY_ULP_EXP
    return s * F(m) * F(2) ** (e - 16383 - 63)


def main():
    rnd = random.Random(20261216)
    lines = ["# ReellAlsText: A <sign/exp hex> <significand hex> <precision> <exponentDigits> <sep> <text>",
             "# ReellAusText: R <sep> <text between |> <sign/exp hex> <significand hex>, or 'refused'"]
    values = []
    for _ in range(300):  # anywhere in the range
        values.append(from_bits(rnd.choice([0, 0x8000]) | rnd.randint(1, 32766), rnd.getrandbits(63) | 1 << 63))
    for _ in range(300):  # everyday magnitudes
        values.append(from_bits(rnd.randint(16383 - 60, 16383 + 60), rnd.getrandbits(63) | 1 << 63))
    for q in list(range(-40, 41)) + [-4931, -4000, -300, 300, 4000, 4931]:  # next to powers of ten
        p = ext(F(10) ** q)
        se, m = (int(h, 16) for h in bits(p))
        for dm in (-2, -1, 0, 1, 2):
            values.append(from_bits(se, m + dm))
    for _ in range(200):  # twelve-digit halves: ties at precision 12 decided by digit 13 only
        d = rnd.randint(10 ** 11, 10 ** 12 - 1)
        e = rnd.randint(-30, 30)
        values.append(ext((F(d) + F(1, 2)) * F(10) ** e))
    for v in values:
        if v is None:
            continue
        se, m = bits(v)
        for precision, exp_digits in ((12, 11), (15, 0), (8, 2), (8, 3), (18, 4)):
            sep = rnd.choice(",.")
            lines.append(f"A {se} {m} {precision} {exp_digits} {sep} {reell_als_text(v, precision, exp_digits, sep)}")

    texts = []
    for _ in range(400):
        sep = rnd.choice(",.")
        whole = "".join(rnd.choice("0123456789") for _ in range(rnd.randint(0, 25)))
        frac = "".join(rnd.choice("0123456789") for _ in range(rnd.randint(0, 25)))
        t = whole + (sep + frac if frac or rnd.random() < 0.3 else "")
        if rnd.random() < 0.6:
            t += rnd.choice("eE") + rnd.choice(["", "+", "-"]) + str(rnd.choice([rnd.randint(0, 40), rnd.randint(0, 5200)]))
        t = rnd.choice(["", "-", "+", " "]) + t + rnd.choice(["", " "])
        texts.append((sep, t))
    for sep, t in [(",", "0,7"), (",", "1,5E3"), (".", "0.1"), (",", "4932,0414"), (",", "1e4932"), (",", "1,18973149535723176502e4932"),
                   (",", "1,18973149535723176503e4932"), (",", "3,6451995318824746e-4951"), (",", "1e-4951"), (",", "9" * 60),
                   (",", "0," + "0" * 40 + "1"), (",", "123456789012345678901234567890")]:
        texts.append((sep, t))
    for sep, t in texts:
        v = reell_aus_text(t, sep)
        if v is None:
            lines.append(f"R {sep} |{t}| refused")
        else:
            se, m = bits(v)
            lines.append(f"R {sep} |{t}| {se} {m}")
    with open("number_text_vectors.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

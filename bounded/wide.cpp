// SPDX-License-Identifier: GPL-3.0-or-later
// The wide arithmetic and its values; the header lists the parts in order.
#include "bounded/wide.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "x87/instructions.h"

namespace kalmira::bounded {

// ---------------------------------------------------------------------------
// 2. Values.

Value One()
{
    return {{quad(0.5), 1}, 0.0};
}
Value Zero()
{
    return {{}, 0.0};
}
Value Negligible()
{
    return {{quad(0.5), -(std::int64_t{1} << 46)}, 1.0};
}
Value Unusable()
{
    return {One().value, kInf};
}

bool IsNegligible(const Value& v)
{
    return v.relError >= 1.0 && v.value.e <= -(std::int64_t{1} << 40);
}

int Compare(const Wide& a, const Wide& b)
{
    if (a.m == 0 || b.m == 0) return a.m == 0 ? (b.m == 0 ? 0 : -1) : 1;
    const Wide x = Normalized(a.m, a.e), y = Normalized(b.m, b.e);
    if (x.e != y.e) return x.e < y.e ? -1 : 1;
    return x.m < y.m ? -1 : (x.m > y.m ? 1 : 0);
}

// ---------------------------------------------------------------------------
// 3. Conversions.

Value FromExtended(extended x)
{
    if (x == 0.0L) return Zero();
    int e = 0;
    const extended m = std::frexp(x, &e);  // exact
    return {{static_cast<quad>(m), e}, 0.0};
}

Value FromQuad(quad q)
{
    return {Normalized(q, 0), 0.0};
}

quad Pow2Wide(std::int64_t e)
{
    if (e >= -16382) return Pow2(static_cast<int>(e));
    return Pow2(-16382) * Pow2(static_cast<int>(std::max<std::int64_t>(e + 16382, -16382)));
}

quad ToQuad(const Wide& w)
{
    if (w.m == 0 || w.e < -16400) return 0;
    if (w.e > 16383) return std::numeric_limits<double>::infinity();
    return w.m * Pow2Wide(w.e);
}

double ToDouble(const Wide& w)
{
    if (w.m == 0 || w.e < -1100) return 0.0;
    if (w.e > 1100) return kInf;
    return std::ldexp(static_cast<double>(w.m), static_cast<int>(w.e));
}

extended ToExtended(const Wide& w)
{
    if (w.m == 0 || w.e < -16448) return 0.0L;
    if (w.e > 16384) return std::numeric_limits<extended>::infinity();
    // Normal: exact scaling, one rounding to 64 bits. Below 2^-16382 the
    // second scaling and the conversion round twice (all such texts are "0").
    // In the top binade 2^16384 is beyond the quad: the significand is
    // doubled first, which is exact.
    if (w.e > 16383) return static_cast<extended>(w.m * 2 * Pow2(static_cast<int>(w.e - 1)));
    if (w.e >= -16381) return static_cast<extended>(w.m * Pow2(static_cast<int>(w.e)));
    return static_cast<extended>(w.m * Pow2(-16382) * Pow2(static_cast<int>(w.e + 16382)));
}

namespace {

// value * factor, plus or minus eta, rounded outward to extended (dir = -1
// down, +1 up); factor >= 0, formed in quad by the caller within 2^-112.
extended Outward(const Wide& w, quad factor, double log2Eta, int dir)
{
    // The factor and the quad product each within 2^-112 of exact: pushed
    // outward by 2^-108 relatively; eta, and 2^-16480 for the quad's own
    // subnormal rounding, added outward.
    const quad f = factor * (dir < 0 ? 1 - quad(0x1p-108) : 1 + quad(0x1p-108));
    quad x = 0;
    if (w.m != 0 && f > 0 && w.e >= -16480) {
        x = w.m * f;
        if (w.e < -16382) {
            x *= Pow2(-16382);
            x *= Pow2(static_cast<int>(w.e + 16382));
        } else if (w.e > 16384) {
            return dir < 0 ? LDBL_MAX : std::numeric_limits<extended>::infinity();
        } else if (w.e == 16384) {
            // The top binade of extended: 2^16384 is beyond the quad, so the
            // product is doubled first (exact) and scaled by 2^16383; above
            // the quad's range it becomes infinity, outward for the upper
            // end, and the lower end, below 2, stays finite.
            x = x * 2 * Pow2(16383);
        } else {
            x *= Pow2(static_cast<int>(w.e));
        }
    }
    quad eta = Pow2(-16382) * Pow2(-98);  // 2^-16480
    if (log2Eta > -16480)
        eta += Pow2(-16382) * Pow2(std::min(0, static_cast<int>(std::ceil(log2Eta)) + 16382));
    x = dir < 0 ? x - eta : x + eta;
    if (dir < 0 && !(x > 0)) return 0.0L;
    extended r = static_cast<extended>(x);
    if (dir < 0 && static_cast<quad>(r) > x) r = std::nextafter(r, 0.0L);
    if (dir > 0 && static_cast<quad>(r) < x) r = std::nextafter(r, std::numeric_limits<extended>::infinity());
    return r;
}

// The same ends in the x87 unit's arithmetic, for the wide intervals of the
// fast stage and the loop's bounds (rel + widen at least 2^-60, values well
// inside the normal range, eta below 2^-16000 and so below 2^-1000 of the
// value), where the quad's soft operations cost more than the rest of a
// decision. Under 64-bit rounding to nearest (checked in the control word):
// the significand rounded to 64 bits (u = 2^-64), the factor (1 -/+ rel)
// (1 -/+ widen) formed in three roundings, their product one more and the
// scaling by 2^e exact: within 5.0001 u of the end. Multiplying by 1 -/+
// 2^-61 (8u, rounded: within u) moves it outward past the end with 2u to
// spare, and past eta. The interval comes out wider by at most 10u of the
// value a side (its half-width is at least 16u).
extended ExtendedEnd(const Wide& w, double rel, double widen, double log2Eta, int dir, bool& done)
{
    done = false;
    if (w.m == 0 || w.e < -15000 || w.e > 15000 || !(log2Eta <= -16000) || !(rel + widen >= 0x1p-60) ||
        !(rel < 0.5 && widen < 0.5))
        return 0;
    if ((ControlWord() & 0x0F00) != 0x0300) return 0;
    const extended m = static_cast<extended>(w.m);
    const extended r = rel, s = widen;  // exact: doubles
    const extended f = dir < 0 ? (1.0L - r) * (1.0L - s) : (1.0L + r) * (1.0L + s);
    const extended x = std::ldexp(m * f, static_cast<int>(w.e));
    done = true;
    return x * (dir < 0 ? 1.0L - 0x1p-61L : 1.0L + 0x1p-61L);
}

}  // namespace

extended LowerExtended(const Value& v, double widen, double log2Eta)
{
    if (v.relError >= 1 || widen >= 1) return Outward(v.value, 0, log2Eta, -1);
    bool done = false;
    const extended end = ExtendedEnd(v.value, v.relError, widen, log2Eta, -1, done);
    if (done) return end;
    return Outward(v.value, (1 - quad(v.relError)) * (1 - quad(widen)), log2Eta, -1);
}

extended UpperExtended(const Value& v, double widen, double log2Eta)
{
    bool done = false;
    const extended end = ExtendedEnd(v.value, v.relError, widen, log2Eta, 1, done);
    if (done) return end;
    return Outward(v.value, (1 + quad(v.relError)) * (1 + quad(widen)), log2Eta, 1);
}

double Log10Of(const Wide& w)
{
    if (w.m == 0) return -kInf;
    return std::log10(static_cast<double>(w.m)) + static_cast<double>(w.e) * 0.30102999566398119521;
}

// ---------------------------------------------------------------------------
// 4. Arithmetic of values.

// A product: (1 + ra)(1 + rb)(1 + u) - 1 = ra + rb + ra rb + u (1 + ...),
// the last covered by the slack.
Value Mul(const Value& a, const Value& b)
{
    if ((a.value.m == 0 && a.relError == 0) || (b.value.m == 0 && b.relError == 0)) return Zero();
    const double ra = a.relError, rb = b.relError;
    return {Normalized(a.value.m * b.value.m, a.value.e + b.value.e), (ra + rb + ra * rb + kU) * kBoundSlack};
}

// A quotient: (1 + ra) / (1 - rb) (1 + u) - 1 <= (ra + rb) / (1 - rb) + u.
Value Div(const Value& a, const Value& b)
{
    if (b.value.m == 0 || !(b.relError < 1)) return Unusable();
    if (a.value.m == 0 && a.relError == 0) return Zero();
    const double ra = a.relError, rb = b.relError;
    return {Normalized(a.value.m / b.value.m, a.value.e - b.value.e),
            ((ra + rb) / (1 - rb) + kU) * kBoundSlack};
}

Value Add(const Value& a, const Value& b)
{
    if (a.value.m == 0 && a.relError == 0) return b;
    if (b.value.m == 0 && b.relError == 0) return a;
    const Value& big = a.value.e >= b.value.e ? a : b;
    const Value& small = a.value.e >= b.value.e ? b : a;
    const std::int64_t d = big.value.e - small.value.e;
    if (d > 16000)  // the smaller, with its bound, below 2^-15998 of the larger
        return {big.value, (big.relError + 1e-300 * (1 + small.relError)) * kBoundSlack};
    const quad B = small.value.m * Pow2(static_cast<int>(-d));
    const quad m = big.value.m + B;
    // A sum of positive values: |error| <= ra A + rb B + u (A + B).
    const double A = Mag(big.value.m), b2 = Mag(B);
    const double rel = (big.relError * A + small.relError * b2) / (A + b2) + kU;
    return {Normalized(m, big.value.e), rel * kBoundSlack};
}

Value Sub(const Value& a, const Value& b)
{
    if (b.value.m == 0 && b.relError == 0) return a;
    // a - b lies between 0 and a: negligible where a is.
    if (IsNegligible(a)) return a;
    if (a.value.m == 0 || !(a.relError < 1)) return Unusable();
    // A negligible b (below 2^(-2^40), its bound saying nothing more) taken
    // from an a far above it changes a by less than 10^-300 of itself.
    if (IsNegligible(b) && a.value.e > -(std::int64_t{1} << 39))
        return {a.value, (a.relError + 1e-300) * kBoundSlack};
    if (!(b.relError < 1)) return Unusable();
    const std::int64_t d = a.value.e - b.value.e;
    if (d > 16000) return {a.value, (a.relError + 1e-300) * kBoundSlack};
    if (d < -4) return Unusable();
    // b's significand scaled to a's exponent: exact (a power of two).
    const quad B = b.value.m * Pow2(static_cast<int>(-d));
    const quad A = a.value.m;
    const quad m = A - B;
    if (!(m > 0)) return Unusable();
    // |error| <= ra A + rb B + u m, against the result m.
    const double rel = (a.relError * Mag(A) + b.relError * Mag(B)) / Mag(m) + kU;
    return {Normalized(m, a.value.e), rel * kBoundSlack};
}

// 1 - U within (U / (1 - U)) U.rel + u. A U below 2^-16300 leaves 1 with a
// relative error of at most 2^-16299 * 2 (taken as 10^-300); a negligible U
// (at most 2^(-2^46)) too.
Value OneMinus(const Value& upper)
{
    if (!(upper.relError < 1.0) && upper.value.e > -(std::int64_t{1} << 40)) return Unusable();
    if (upper.value.m == 0 || upper.value.e < -16300) return {One().value, 1e-300};
    const quad uq = upper.value.m * Pow2(static_cast<int>(upper.value.e));
    const quad s = 1 - uq;
    if (!(s > 0)) return Unusable();
    const double rel = (Mag(uq / s) * upper.relError + kU) * kBoundSlack;
    return {Normalized(s, 0), rel};
}

}  // namespace kalmira::bounded

// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext/decimal_exponent.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "x87/instructions.h"

namespace kalmira {

namespace {

// Just enough of an unsigned big integer for the comparisons: little-endian
// 32-bit words.
class BigUInt {
public:
    explicit BigUInt(unsigned __int128 v)
    {
        while (v != 0) {
            words.push_back(static_cast<std::uint32_t>(v));
            v >>= 32;
        }
    }

    void MulSmall(std::uint32_t f)
    {
        std::uint64_t carry = 0;
        for (auto& w : words) {
            const std::uint64_t t = std::uint64_t{w} * f + carry;
            w = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) words.push_back(static_cast<std::uint32_t>(carry));
    }

    void MulPow5(int q)
    {
        constexpr std::uint32_t kPow5_13 = 1220703125;  // 5^13, the largest in 32 bits
        for (; q >= 13; q -= 13) MulSmall(kPow5_13);
        std::uint32_t rest = 1;
        for (; q > 0; --q) rest *= 5;
        MulSmall(rest);
    }

    void ShiftLeft(int bits)
    {
        if (words.empty()) return;
        words.insert(words.begin(), static_cast<std::size_t>(bits / 32), 0u);
        const int s = bits % 32;
        if (s == 0) return;
        std::uint32_t carry = 0;
        for (auto& w : words) {
            const std::uint32_t next = w >> (32 - s);
            w = (w << s) | carry;
            carry = next;
        }
        if (carry != 0) words.push_back(carry);
    }

    friend int Compare(const BigUInt& a, const BigUInt& b)
    {
        if (a.words.size() != b.words.size()) return a.words.size() < b.words.size() ? -1 : 1;
        for (std::size_t i = a.words.size(); i-- > 0;)
            if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
        return 0;
    }

private:
    std::vector<std::uint32_t> words;
};

extended Log10Estimate(extended v)
{
    return Log10ByLog2(v);
}

}  // namespace

int CompareWithPowerOfTen(unsigned __int128 m, int e2, int q)
{
    // 10^q = 5^q * 2^q: bring both sides to whole numbers and compare.
    BigUInt lhs(m);
    BigUInt rhs(1);
    if (q >= 0) {
        rhs.MulPow5(q);
        if (e2 >= q)
            lhs.ShiftLeft(e2 - q);
        else
            rhs.ShiftLeft(q - e2);
    } else {
        lhs.MulPow5(-q);
        const int s = e2 - q;
        if (s >= 0)
            lhs.ShiftLeft(s);
        else
            rhs.ShiftLeft(-s);
    }
    return Compare(lhs, rhs);
}

SignificandAndExponent Decompose(extended v)
{
    unsigned char bytes[sizeof(extended)];
    std::memcpy(bytes, &v, sizeof bytes);
    std::uint64_t m;
    std::uint16_t signAndExponent;
    std::memcpy(&m, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    const int biased = signAndExponent & 0x7FFF;
    // Denormals have the biased exponent 0 but scale as if it were 1.
    return {m, (biased == 0 ? 1 : biased) - 16383 - 63};
}

int DecimalExponent(extended v)
{
    const extended lg = Log10Estimate(v);
    const extended floorLg = std::floor(lg);
    int e = static_cast<int>(floorLg) + 1;
    // The rounded logarithm is off by far less than 1e-12 for every extended
    // (|lg| < 4952); only closer to a whole number can the estimate be wrong.
    const extended frac = lg - floorLg;
    if (frac < 1e-12L || frac > 1.0L - 1e-12L) {
        const auto [m, e2] = Decompose(v);
        if (CompareWithPowerOfTen(m, e2, e - 1) < 0)
            --e;
        else if (CompareWithPowerOfTen(m, e2, e) >= 0)
            ++e;
    }
    return e;
}

}  // namespace kalmira

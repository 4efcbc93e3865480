// SPDX-License-Identifier: GPL-3.0-or-later
// Exact natural numbers; the header lists the parts in order.
#include "bounded/natural.h"

#include <algorithm>
#include <cmath>

namespace kalmira::bounded {

// ---------------------------------------------------------------------------
// 1. Making one.

Natural::Natural(unsigned __int128 v)
{
    while (v != 0) {
        words.push_back(static_cast<std::uint32_t>(v));
        v >>= 32;
    }
}

Natural Natural::PowerOfTwo(std::int64_t e)
{
    Natural r(1);
    return r.ShiftLeft(e);
}

void Natural::Trim()
{
    while (!words.empty() && words.back() == 0) words.pop_back();
}

// ---------------------------------------------------------------------------
// 2. Products.

Natural& Natural::MulSmall(std::uint32_t f)
{
    if (f == 0) {
        words.clear();
        return *this;
    }
    std::uint64_t carry = 0;
    for (auto& w : words) {
        const std::uint64_t t = std::uint64_t{w} * f + carry;
        w = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) words.push_back(static_cast<std::uint32_t>(carry));
    return *this;
}

Natural& Natural::MulU64(std::uint64_t f)
{
    if (f >> 32 == 0) return MulSmall(static_cast<std::uint32_t>(f));
    *this = *this * Natural(f);
    return *this;
}

Natural& Natural::MulWide(unsigned __int128 f)
{
    if (f >> 64 == 0) return MulU64(static_cast<std::uint64_t>(f));
    *this = *this * Natural(f);
    return *this;
}

Natural& Natural::MulPow5(std::int64_t q)
{
    constexpr std::uint32_t kPow5_13 = 1220703125;  // 5^13, the largest in 32 bits
    for (; q >= 13; q -= 13) MulSmall(kPow5_13);
    std::uint32_t rest = 1;
    for (; q > 0; --q) rest *= 5;
    return MulSmall(rest);
}

Natural& Natural::ShiftLeft(std::int64_t bits)
{
    if (words.empty() || bits <= 0) return *this;
    words.insert(words.begin(), static_cast<std::size_t>(bits / 32), 0u);
    const int s = static_cast<int>(bits % 32);
    if (s == 0) return *this;
    std::uint32_t carry = 0;
    for (auto& w : words) {
        const std::uint32_t next = w >> (32 - s);
        w = (w << s) | carry;
        carry = next;
    }
    if (carry != 0) words.push_back(carry);
    return *this;
}

Natural operator*(const Natural& a, const Natural& b)
{
    Natural r;
    if (a.words.empty() || b.words.empty()) return r;
    r.words.assign(a.words.size() + b.words.size(), 0u);
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        std::uint64_t carry = 0;
        const std::uint64_t ai = a.words[i];
        for (std::size_t j = 0; j < b.words.size(); ++j) {
            const std::uint64_t t = ai * b.words[j] + r.words[i + j] + carry;
            r.words[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.words[i + b.words.size()] = static_cast<std::uint32_t>(carry);
    }
    r.Trim();
    return r;
}

// ---------------------------------------------------------------------------
// 3. Sums and differences.

Natural& Natural::operator+=(const Natural& b)
{
    if (words.size() < b.words.size()) words.resize(b.words.size(), 0u);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint64_t t = std::uint64_t{words[i]} + (i < b.words.size() ? b.words[i] : 0u) + carry;
        words[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
        if (carry == 0 && i >= b.words.size()) break;
    }
    if (carry != 0) words.push_back(static_cast<std::uint32_t>(carry));
    return *this;
}

Natural& Natural::operator-=(const Natural& b)
{
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::int64_t t = std::int64_t{words[i]} - (i < b.words.size() ? b.words[i] : 0u) - borrow;
        borrow = t < 0 ? 1 : 0;
        if (t < 0) t += std::int64_t{1} << 32;
        words[i] = static_cast<std::uint32_t>(t);
        if (borrow == 0 && i >= b.words.size()) break;
    }
    Trim();
    return *this;
}

// ---------------------------------------------------------------------------
// 4. Quotient.

std::uint32_t Natural::DivSmall(std::uint32_t d)
{
    std::uint64_t rest = 0;
    for (std::size_t i = words.size(); i-- > 0;) {
        const std::uint64_t t = (rest << 32) | words[i];
        words[i] = static_cast<std::uint32_t>(t / d);
        rest = t % d;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
}

// The remainder stays below d < 2^96, so rest 2^32 + word fits in 128 bits.
unsigned __int128 Natural::DivWide(unsigned __int128 d)
{
    unsigned __int128 rest = 0;
    for (std::size_t i = words.size(); i-- > 0;) {
        const unsigned __int128 t = (rest << 32) | words[i];
        words[i] = static_cast<std::uint32_t>(t / d);
        rest = t % d;
    }
    Trim();
    return rest;
}

// ---------------------------------------------------------------------------
// 5. Comparison and size.

int Compare(const Natural& a, const Natural& b)
{
    if (a.words.size() != b.words.size()) return a.words.size() < b.words.size() ? -1 : 1;
    for (std::size_t i = a.words.size(); i-- > 0;)
        if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
    return 0;
}

std::int64_t Natural::BitLength() const
{
    if (words.empty()) return 0;
    std::uint32_t top = words.back();
    int bits = 0;
    while (top != 0) {
        ++bits;
        top >>= 1;
    }
    return static_cast<std::int64_t>(words.size() - 1) * 32 + bits;
}

long double Natural::Approximate(std::int64_t& e) const
{
    e = 0;
    if (words.empty()) return 0.0L;
    // The top three words hold at least 65 bits.
    long double m = 0.0L;
    const std::size_t n = words.size();
    const std::size_t from = n >= 3 ? n - 3 : 0;
    for (std::size_t i = n; i-- > from;) m = m * 4294967296.0L + words[i];
    e = static_cast<std::int64_t>(from) * 32;
    return m;
}

}  // namespace kalmira::bounded

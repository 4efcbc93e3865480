// SPDX-License-Identifier: GPL-3.0-or-later
// The distribution functions built from basic arithmetic, bit for bit against
// tests/data/make_distribution_vectors.py, which follows their algorithms
// with exact rational arithmetic rounded to double-extended at every step
// (long products with an unbounded exponent, rounded once at the end).
// Poisson terms pass through the x87 unit's 2^x - 1, which no exact oracle
// follows bit for bit: they are checked against the exact value instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "distributions/UDiskrVerteilungen.h"
#include "distributions/primitives.h"
#include "numbertext/fpu_setting.h"
#include "test_support.h"

namespace kalmira {
namespace {

using test::FromBits;
using test::SameBits;

TEST(DistributionVectors, MatchTheExactOracle)
{
    std::ifstream in(KALMIRA_TEST_DATA "/distribution_vectors.txt");
    ASSERT_TRUE(in) << "vectors file missing";
    test::MeldungRecorder refusals;  // refused hypergeometric terms show boxes
    int checked = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        EstablishFloatingPointSetting();
        std::istringstream f(line);
        std::string name, pse, pm, se, m;
        f >> name;
        extended got = 0.0L;
        if (name == "BinomVert" || name == "BinomVertSumme") {
            std::int32_t n, k;
            f >> n >> k >> pse >> pm;
            const extended p = FromBits(pse, pm);
            got = name == "BinomVert" ? BinomVert(n, k, p) : BinomVertSumme(n, k, p);
        } else if (name == "Mittelwert" || name == "Standardabweichung") {
            std::int32_t n;
            f >> n >> pse >> pm;
            const extended p = FromBits(pse, pm);
            const extended np = Checked::Mul(static_cast<extended>(n), p);
            got = name == "Mittelwert" ? np : Sqrt(Checked::Mul(np, Checked::Sub(1.0L, p)));
        } else if (name == "GeoVert" || name == "GeoVertSumme") {
            std::int32_t k;
            f >> k >> pse >> pm;
            const extended p = FromBits(pse, pm);
            got = name == "GeoVert" ? GeoVert(k, p) : GeoVertSumme(k, p);
        } else if (name == "HypGeoVert" || name == "HypGeoVertSumme") {
            std::int32_t n, NGr, M, k;
            f >> n >> NGr >> M >> k;
            got = name == "HypGeoVert" ? HypGeoVert(n, NGr, M, k) : HypGeoVertSumme(n, NGr, M, k);
        } else if (name == "PoissonNear") {
            std::int32_t k;
            std::string mse, mm;
            f >> k >> mse >> mm >> se >> m;
            const extended exact = FromBits(se, m);
            const extended got = PoissonVert(k, FromBits(mse, mm));
            // e^(-mu) starts from mu * log2(e) rounded to 64 bits: for mu up
            // to 11400 (an exponent near 2^14) that is a relative error of
            // about 2^-50; the few roundings after it add little.
            EXPECT_LE(std::fabs(got - exact), std::fabs(exact) * 0x1p-46L) << line;
            EXPECT_EQ(exact == 0.0L, got == 0.0L) << line;
            ++checked;
            continue;
        } else {
            ADD_FAILURE() << "unknown line: " << line;
            continue;
        }
        f >> se >> m;
        EXPECT_TRUE(SameBits(got, FromBits(se, m))) << line;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace kalmira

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
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "distributions/UDiskrVerteilungen.h"
#include "numbertext/number_texts.h"
#include "run/calculation_run.h"
#include "run/fields.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

using test::FromBits;
using test::SameBits;

// One binomial parameter pair of the oracle file with the mean and standard
// deviation it gives; no deviation where n p (1 - p) is negative and its
// square root faults.
struct BinomialMoments {
    extended mean = 0.0L;
    std::optional<extended> deviation;
};
using MomentKey = std::tuple<std::int32_t, std::string, std::string>;  // n, p as bits

// The run's fields for the binomial group only: the run stops right after it
// has written the deviation, the last field of that group.
class BinomialGroupFields : public FieldTexts {
public:
    struct Stop {};
    BinomialGroupFields(std::int32_t n, const std::string& p) : n(std::to_string(n)), p(p) {}
    std::string Text(Field field) const override
    {
        if (field == Field::Edit_n_BinVert) return n;
        if (field == Field::Edit_p_BinVert) return p;
        if (field == Field::Edit_k_BinVert) return "0";
        ADD_FAILURE() << "read past the binomial group: " << Facts(field).name;
        throw Stop{};
    }
    void SetText(Field field, const std::string& text) override
    {
        written[std::string(Facts(field).name)] = text;
        if (field == Field::Edit_sigma_BinVert) throw Stop{};
    }
    std::map<std::string, std::string> written;

private:
    std::string n, p;
};

// The oracle's p values are thousandths rounded to extended: their text with
// a comma, which the run then scans back to the same bits.
std::string ThousandthsText(extended p)
{
    const long long thousandths = std::llround(static_cast<double>(p * 1000.0L));
    const long long whole = std::llabs(thousandths);
    std::string fraction = std::to_string(whole % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return (thousandths < 0 ? "-" : "") + std::to_string(whole / 1000) + "," + fraction;
}

// The mean and deviation as the run computes and writes them, against the
// oracle's values written with the same precision. Where the deviation
// faults, the run writes neither.
void CheckRunMoments(const std::map<MomentKey, BinomialMoments>& moments)
{
    const test::SeparatorScope comma(',');
    for (const auto& [key, expected] : moments) {
        const auto& [n, pse, pm] = key;
        const extended p = FromBits(pse, pm);
        const std::string pText = ThousandthsText(p);
        const std::string where = "n = " + std::to_string(n) + ", p = " + pText;
        EstablishFloatingPointSetting();
        ASSERT_TRUE(SameBits(ReellAusText(pText), p)) << where << ": the text does not give the oracle's p";
        BinomialGroupFields fields(n, pText);
        bool faulted = false;
        try {
            RunCalculation(fields, ',');
        } catch (const BinomialGroupFields::Stop&) {
        } catch (const EMathError&) {
            faulted = true;
        }
        if (expected.deviation) {
            EXPECT_FALSE(faulted) << where;
            EXPECT_EQ(fields.written["Edit_mue_BinVert"], ReellAlsText(expected.mean, 8, 2)) << where;
            EXPECT_EQ(fields.written["Edit_sigma_BinVert"], ReellAlsText(*expected.deviation, 8, 3)) << where;
        } else {
            EXPECT_TRUE(faulted) << where;
            EXPECT_TRUE(fields.written.empty()) << where;
        }
    }
}

TEST(DistributionVectors, MatchTheExactOracle)
{
    std::ifstream in(KALMIRA_TEST_DATA "/distribution_vectors.txt");
    ASSERT_TRUE(in) << "vectors file missing";
    test::MeldungRecorder refusals;  // refused hypergeometric terms show boxes
    int checked = 0;
    std::map<MomentKey, BinomialMoments> moments;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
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
            // Checked below through the run itself, which computes them.
            std::int32_t n;
            f >> n >> pse >> pm >> se >> m;
            BinomialMoments& entry = moments[{n, pse, pm}];
            if (name == "Mittelwert")
                entry.mean = FromBits(se, m);
            else
                entry.deviation = FromBits(se, m);
            ++checked;
            continue;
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
            const extended near = PoissonVert(k, FromBits(mse, mm));
            // e^(-mu) starts from mu * log2(e) rounded to 64 bits: for mu up
            // to 11400 (an exponent near 2^14) that is a relative error of
            // about 2^-50; the few roundings after it add little.
            EXPECT_LE(std::fabs(near - exact), std::fabs(exact) * 0x1p-46L) << line;
            EXPECT_EQ(exact == 0.0L, near == 0.0L) << line;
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
    EXPECT_GT(moments.size(), 50u);
    CheckRunMoments(moments);
}

}  // namespace
}  // namespace kalmira

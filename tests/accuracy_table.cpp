// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the README's accuracy table: for each of the 14 results, over a
// typical and an extreme range of parameters drawn from a fixed seed, the
// correct significant digits of the extended result against MPFR at 256 bits
// (median and worst), and how many of the 12-digit texts (8 for the mean and
// the deviation) are right to within one unit of their last digit. Exact
// values below the smallest normal extended are counted as right when the
// text lies between 0 and it, and left out of the digits. A result that ends
// in an error counts as 0 digits and a wrong text.
//   kalmira_accuracy_table [samples per range, default 200]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/meldung.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UStetigeVerteilungen.h"
#include "exact_reference.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"
#include "x87/primitives.h"

namespace {

using namespace kalmira;
using exact::Real;

struct Sample {
    std::function<extended()> compute;
    std::function<Real()> exact;
};

struct Tally {
    std::vector<double> digits;
    int texts = 0, rightTexts = 0, belowNormal = 0;
};

void Measure(Tally& t, const Sample& s, int precision)
{
    const Real e = s.exact();
    EstablishFloatingPointSetting();
    extended v = 0.0L;
    bool failed = false;
    try {
        v = s.compute();
    } catch (const Exception&) {
        failed = true;
        EstablishFloatingPointSetting();
    }
    ++t.texts;
    const Real smallestNormal(std::numeric_limits<extended>::min());
    const bool below = mpfr_cmpabs(e.get(), smallestNormal.get()) < 0;
    if (failed) {
        if (!below) t.digits.push_back(0.0);
        return;
    }
    if (exact::CheckText(ReellAlsText(v, precision, 11), e, precision).empty()) ++t.rightTexts;
    if (below)
        ++t.belowNormal;
    else
        t.digits.push_back(exact::CorrectDigits(v, e));
}

std::string Row(const Tally& t)
{
    std::vector<double> d = t.digits;
    std::sort(d.begin(), d.end());
    char line[160];
    if (d.empty())
        std::snprintf(line, sizeof line, "| – | – | %d/%d |", t.rightTexts, t.texts);
    else
        std::snprintf(line, sizeof line, "| %.1f | %.1f | %d/%d%s |", d[d.size() / 2], d.front(),
                      t.rightTexts, t.texts,
                      t.belowNormal ? (" (" + std::to_string(t.belowNormal) + " below normal)").c_str() : "");
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 200;
    SetDecimalSeparator(',');
    SetMeldungSink([](const std::string&) {});
    EstablishFloatingPointSetting();
    std::mt19937_64 random(20261216);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    const auto integer = [&](std::int64_t a, std::int64_t b) {
        return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(a, b)(random));
    };
    const auto logUniform = [&](double a, double b) { return std::pow(10.0, uniform(a, b)); };
    // A probability with three decimals, or log-uniform far into the tails.
    const auto decimalP = [&] { return static_cast<extended>(integer(1, 999)) / 1000.0L; };

    // x, mu and sigma with z = (x - mu) / sigma in [zLow, zHigh]; extreme:
    // sigma from 10^-300 to 10^300 and mu a multiple of it.
    const auto normalParameters = [&](bool x, double zLow, double zHigh) {
        const extended s = static_cast<extended>(x ? logUniform(-300, 300) : uniform(0.1, 10));
        const extended m = static_cast<extended>(uniform(-10, 10)) * (x ? s : 1.0L);
        const extended z = static_cast<extended>(uniform(zLow, zHigh));
        return std::tuple<extended, extended, extended>{m + z * s, m, s};
    };
    // lambda and x; extreme: lambda from 10^-100 to 10^100, lambda x from
    // 10^-30 to 11500.
    const auto exponentialParameters = [&](bool x) {
        const extended l = static_cast<extended>(x ? logUniform(-100, 100) : uniform(0.01, 10));
        const extended v = static_cast<extended>(x ? logUniform(-30, 4.06) : uniform(0, 10)) / l;
        return std::pair<extended, extended>{l, v};
    };

    struct Output {
        const char* name;
        int precision;
        std::function<Sample(bool extreme)> draw;
    };
    const std::vector<Output> outputs = {
        {"binomial mean n·p", 8,
         [&](bool x) {
             const std::int32_t n = x ? integer(1, 2147483647) : integer(1, 200);
             const extended p = x ? static_cast<extended>(logUniform(-300, 0)) : decimalP();
             return Sample{[=] { return Checked::Mul(static_cast<extended>(n), p); },
                           [=] { return exact::Mean(n, p); }};
         }},
        {"binomial deviation", 8,
         [&](bool x) {
             const std::int32_t n = x ? integer(1, 2147483647) : integer(1, 200);
             const extended p = x ? static_cast<extended>(logUniform(-300, 0)) : decimalP();
             return Sample{[=] {
                               const extended np = Checked::Mul(static_cast<extended>(n), p);
                               return Sqrt(Checked::Mul(np, Checked::Sub(1.0L, p)));
                           },
                           [=] { return exact::Deviation(n, p); }};
         }},
        {"binomial P(X=k)", 12,
         [&](bool x) {
             const std::int32_t n = x ? integer(1000, 100000) : integer(1, 200);
             const extended p = x ? static_cast<extended>(logUniform(-4, 0)) : decimalP();
             // Extreme: within 40 deviations of the mean, where most values
             // are still above the normal range.
             const double mean = static_cast<double>(n * p),
                          sd = std::sqrt(static_cast<double>(n * p * (1 - p)));
             const std::int32_t k =
                 x ? static_cast<std::int32_t>(
                         std::clamp(std::round(mean + uniform(-40, 40) * sd), 0.0, static_cast<double>(n)))
                   : integer(0, n);
             return Sample{[=] { return BinomVert(n, k, p); }, [=] { return exact::BinomialTerm(n, k, p); }};
         }},
        {"binomial P(X≤k)", 12,
         [&](bool x) {
             const std::int32_t n = x ? integer(1000, 6000) : integer(1, 200);
             const extended p = x ? static_cast<extended>(logUniform(-4, 0)) : decimalP();
             const std::int32_t k = integer(0, n);
             return Sample{[=] { return BinomVertSumme(n, k, p); },
                           [=] { return exact::BinomialSum(n, k, p); }};
         }},
        {"hypergeometric P(X=k)", 12,
         [&](bool x) {
             const std::int32_t NGr = x ? integer(1000, 16000) : integer(1, 200);
             const std::int32_t M = integer(0, NGr), n = integer(0, NGr);
             const std::int32_t k = integer(std::max(0, n - (NGr - M)), std::min(n, M));
             return Sample{[=] { return HypGeoVert(n, NGr, M, k); },
                           [=] { return exact::HypergeometricTerm(n, NGr, M, k); }};
         }},
        {"hypergeometric P(X≤k)", 12,
         [&](bool x) {
             const std::int32_t NGr = x ? integer(1000, 4000) : integer(1, 200);
             const std::int32_t M = integer(0, NGr), n = integer(0, NGr);
             const std::int32_t k = integer(std::max(0, n - (NGr - M)), std::min(n, M));
             return Sample{[=] { return HypGeoVertSumme(n, NGr, M, k); },
                           [=] { return exact::HypergeometricSum(n, NGr, M, k); }};
         }},
        {"Poisson P(X=k)", 12,
         [&](bool x) {
             const extended mu = static_cast<extended>(x ? logUniform(-3, 4.06) : uniform(0.01, 50));
             const std::int32_t k = x ? integer(0, 1754) : integer(0, 100);
             return Sample{[=] { return PoissonVert(k, mu); }, [=] { return exact::PoissonTerm(k, mu); }};
         }},
        {"Poisson P(X≤k)", 12,
         [&](bool x) {
             const extended mu = static_cast<extended>(x ? logUniform(-3, 4.06) : uniform(0.01, 50));
             const std::int32_t k = x ? integer(0, 1754) : integer(0, 100);
             return Sample{[=] { return PoissonVertSumme(k, mu); }, [=] { return exact::PoissonSum(k, mu); }};
         }},
        {"geometric P(X=k)", 12,
         [&](bool x) {
             const extended p = x ? static_cast<extended>(logUniform(-12, 0)) : decimalP();
             const std::int32_t k = x ? integer(1, 2000000) : integer(1, 200);
             return Sample{[=] { return GeoVert(k, p); }, [=] { return exact::GeometricTerm(k, p); }};
         }},
        {"geometric P(X≤k)", 12,
         [&](bool x) {
             const extended p = x ? static_cast<extended>(logUniform(-12, 0)) : decimalP();
             const std::int32_t k = x ? integer(1, 200000) : integer(1, 200);
             return Sample{[=] { return GeoVertSumme(k, p); }, [=] { return exact::GeometricSum(k, p); }};
         }},
        {"normal density", 12,
         [&](bool x) {
             const auto [v, m, s] = normalParameters(x, x ? -150.0 : -5.0, x ? 150.0 : 5.0);
             return Sample{[=] { return NormalVertDichte(v, m, s); },
                           [=] { return exact::NormalDensity(v, m, s); }};
         }},
        {"normal Φ", 12,
         [&](bool x) {
             const auto [v, m, s] = normalParameters(x, x ? -151.0 : -5.0, x ? 40.0 : 5.0);
             return Sample{[=] { return NormalVertPhi(v, m, s); },
                           [=] { return exact::NormalDistribution(v, m, s); }};
         }},
        {"exponential density", 12,
         [&](bool x) {
             const auto [l, v] = exponentialParameters(x);
             return Sample{[=] { return ExpoVertDichte(l, v); },
                           [=] { return exact::ExponentialDensity(l, v); }};
         }},
        {"exponential F", 12,
         [&](bool x) {
             const auto [l, v] = exponentialParameters(x);
             return Sample{[=] { return ExpoVertVerteilung(l, v); },
                           [=] { return exact::ExponentialDistribution(l, v); }};
         }},
    };
    std::printf(
        "| Result | typical: median | worst | texts right | extreme: median | worst | texts right |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Output& o : outputs) {
        Tally typical, extreme;
        for (int i = 0; i < samples; ++i) Measure(typical, o.draw(false), o.precision);
        for (int i = 0; i < samples; ++i) Measure(extreme, o.draw(true), o.precision);
        std::string t = Row(typical), e = Row(extreme);
        std::printf("| %s %s%s\n", o.name, t.c_str(), e.c_str() + 1);
        std::fflush(stdout);
    }
}

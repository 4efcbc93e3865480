// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira_bench --decided [SAMPLES]: the decision per result
// (run/decided_results.h) in process, per output: the time of the decision
// without the loop (median and worst; steady clock, one thread), and the
// share of results that still need the loop (and of those outside the
// evaluator's domain, whose loop shows its boxes or errors), over a random sample per range
// from a fixed seed; then the named large cases. A result that needs the
// loop is counted, not run (the loop's own times are the kernel tables');
// and how many needed the wide stage after the fast one.
#include "bench/decided_bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "accurate/accurate_discrete.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/decided_results.h"
#include "x87/fpu_setting.h"

namespace kalmira::bench {

namespace {

struct Sample {
    std::function<Decided()> decide;
    std::string what;
};

struct Figures {
    double medianUs = 0, worstUs = 0;
    int loops = 0, accurate = 0, settled = 0, outside = 0, rounded = 0, wide = 0;
    std::string worstCase;
};

Figures Measure(const std::vector<Sample>& samples)
{
    Figures f;
    std::vector<double> times;
    for (const Sample& s : samples) {
        const std::uint64_t wideBefore = accurate::ThisThreadsStageCounts().wide;
        const auto start = std::chrono::steady_clock::now();
        const Decided d = s.decide();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (accurate::ThisThreadsStageCounts().wide != wideBefore) ++f.wide;
        times.push_back(us);
        if (us >= f.worstUs) {
            f.worstUs = us;
            f.worstCase = s.what;
        }
        (d.by == DecidedBy::Loop           ? f.loops
         : d.by == DecidedBy::Outside      ? f.outside
         : d.by == DecidedBy::AccurateText ? f.accurate
         : d.by == DecidedBy::RoundedText  ? f.rounded
                                           : f.settled)++;
    }
    std::sort(times.begin(), times.end());
    f.medianUs = times.empty() ? 0 : times[times.size() / 2];
    return f;
}

std::string Time(double us)
{
    char b[32];
    if (us < 1000)
        std::snprintf(b, sizeof b, "%.0f µs", us);
    else
        std::snprintf(b, sizeof b, "%.1f ms", us / 1000);
    return b;
}

void Row(const char* output, const char* range, const Figures& f, int n)
{
    std::printf("| %s | %s | %s | %s | %d/%d | %d/%d | %d/%d | %d/%d | %d/%d | %d/%d |\n", output, range,
                Time(f.medianUs).c_str(), Time(f.worstUs).c_str(), f.settled, n, f.accurate, n, f.rounded, n,
                f.loops, n, f.outside, n, f.wide, n);
    std::fflush(stdout);
}

std::string P(extended p)
{
    return ReellKurzText(p);
}

}  // namespace

int DecidedBench(int samples)
{
    EstablishFloatingPointSetting();
    SetDecimalSeparator(',');
    std::mt19937_64 random(2026);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    // p as a field gives it: a decimal text of up to three digits, or a power
    // of ten times a digit.
    const auto typicalP = [&] { return ReellAusText("0," + std::to_string(1 + random() % 999)); };
    const auto extremeP = [&] {
        return ReellAusText(std::to_string(1 + random() % 9) + "E-" + std::to_string(1 + random() % 12));
    };
    std::printf(
        "| Output | Range | median | worst | settled from the interval | accurate text | rounded text (loop "
        "too long) | loop needed | outside (the loop as it is) | wide stage ran |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (int range = 0; range < 2; ++range) {
        const bool extreme = range == 1;
        const char* name = extreme ? "extreme" : "typical";
        std::vector<Sample> term, sum, geoTerm, geoSum, hypTerm, hypSum;
        for (int i = 0; i < samples; ++i) {
            // Binomial: typical n up to 200, k anywhere; extreme n up to 2^31 - 1
            // (log-uniform), k within 40 deviations of the mean.
            const auto n = extreme ? static_cast<std::int32_t>(std::exp(uniform(0, std::log(2147483647.0))))
                                   : static_cast<std::int32_t>(uniform(1, 201));
            const extended p = extreme ? (random() % 2 == 0 ? extremeP() : typicalP()) : typicalP();
            std::int32_t k;
            if (extreme) {
                const double mean = n * static_cast<double>(p);
                const double sd = std::sqrt(mean * (1 - static_cast<double>(p)));
                k = static_cast<std::int32_t>(
                    std::clamp(std::round(mean + uniform(-40, 40) * sd), 0.0, double(n)));
            } else {
                k = static_cast<std::int32_t>(uniform(0, n + 1));
            }
            const std::string what = "n=" + std::to_string(n) + " k=" + std::to_string(k) + " p=" + P(p);
            term.push_back({[=] { return DecideBinomVert(n, k, p, false); }, what});
            sum.push_back({[=] { return DecideBinomVertSumme(n, k, p, false); }, what});
            // Geometric: typical k up to 200, extreme up to 2^31 - 1.
            const auto gk = extreme ? static_cast<std::int32_t>(std::exp(uniform(0, std::log(2147483647.0))))
                                    : static_cast<std::int32_t>(uniform(1, 201));
            const extended gp = extreme ? extremeP() : typicalP();
            const std::string gwhat = "k=" + std::to_string(gk) + " p=" + P(gp);
            geoTerm.push_back({[=] { return DecideGeoVert(gk, gp, false); }, gwhat});
            geoSum.push_back({[=] { return DecideGeoVertSumme(gk, gp, false); }, gwhat});
            // Hypergeometric: typical NGr up to 200, extreme up to 2^31 - 1
            // (log-uniform); M and n anywhere up to NGr, k within the support
            // (extreme: within 40 deviations of the mean).
            const auto NGr = extreme ? static_cast<std::int32_t>(std::exp(uniform(0, std::log(2147483647.0))))
                                     : static_cast<std::int32_t>(uniform(1, 201));
            const auto M = static_cast<std::int32_t>(uniform(0, NGr + 1.0));
            const auto hn = static_cast<std::int32_t>(uniform(0, NGr + 1.0));
            const double low = std::max(0.0, double(hn) - (double(NGr) - M)), high = std::min(hn, M);
            double hk = uniform(low, high + 1);
            if (extreme && NGr > 1) {
                const double mean = double(hn) * M / NGr;
                const double sd = std::sqrt(mean * (1 - double(M) / NGr) * (double(NGr) - hn) / (NGr - 1.0));
                hk = mean + uniform(-40, 40) * sd;
            }
            const auto k2 = static_cast<std::int32_t>(std::clamp(std::floor(hk), low, high));
            const std::string hwhat = "n=" + std::to_string(hn) + " NGr=" + std::to_string(NGr) +
                                      " M=" + std::to_string(M) + " k=" + std::to_string(k2);
            hypTerm.push_back({[=] { return DecideHypGeoVert(hn, NGr, M, k2, false); }, hwhat});
            hypSum.push_back({[=] { return DecideHypGeoVertSumme(hn, NGr, M, k2, false); }, hwhat});
        }
        const Figures a = Measure(term), b = Measure(sum), c = Measure(geoTerm), d = Measure(geoSum);
        const Figures e = Measure(hypTerm), f = Measure(hypSum);
        Row("binomial P(X=k)", name, a, samples);
        Row("binomial P(X≤k)", name, b, samples);
        Row("hypergeometric P(X=k)", name, e, samples);
        Row("hypergeometric P(X≤k)", name, f, samples);
        Row("geometric P(X=k)", name, c, samples);
        Row("geometric P(X≤k)", name, d, samples);
        std::fprintf(stderr, "%s worst: %s | %s | %s | %s | %s | %s\n", name, a.worstCase.c_str(),
                     b.worstCase.c_str(), c.worstCase.c_str(), d.worstCase.c_str(), e.worstCase.c_str(),
                     f.worstCase.c_str());
    }

    // The named large cases, each decided 5 times (the least and the most time).
    std::printf("\n| Case | output | least | most | decided by |\n|---|---|---|---|---|\n");
    const struct {
        const char* name;
        std::function<Decided()> decide;
    } named[] = {
        {"(10^6, 5·10^5, 0,5)", [] { return DecideBinomVertSumme(1000000, 500000, 0.5L, false); }},
        {"(10^6, 5·10^5, 0,5)", [] { return DecideBinomVert(1000000, 500000, 0.5L, false); }},
        {"(10^8, 10^7, 0,1)",
         [] { return DecideBinomVertSumme(100000000, 10000000, ReellAusText("0,1"), false); }},
        {"(10^8, 10^7, 0,1)",
         [] { return DecideBinomVert(100000000, 10000000, ReellAusText("0,1"), false); }},
        {"(2^31 − 1, 2^30, 0,5)", [] { return DecideBinomVertSumme(2147483647, 1073741824, 0.5L, false); }},
        {"(2^31 − 1, 2^30, 0,5)", [] { return DecideBinomVert(2147483647, 1073741824, 0.5L, false); }},
        {"BinomVert(2^31 − 1, 1000, 10^−6)",
         [] { return DecideBinomVert(2147483647, 1000, ReellAusText("1E-6"), false); }},
        {"geometric (2^31 − 1, 10^−9)",
         [] { return DecideGeoVertSumme(2147483647, ReellAusText("1E-9"), false); }},
        {"geometric (2^31 − 1, 10^−9)",
         [] { return DecideGeoVert(2147483647, ReellAusText("1E-9"), false); }},
        {"hypergeometric (3000, 20000, 10000, 1400)",
         [] { return DecideHypGeoVertSumme(3000, 20000, 10000, 1400, false); }},
    };
    const char* outputs[] = {"P(X≤k)", "P(X=k)", "P(X≤k)", "P(X=k)", "P(X≤k)",
                             "P(X=k)", "P(X=k)", "P(X≤k)", "P(X=k)", "P(X≤k)"};
    int i = 0;
    for (const auto& c : named) {
        double least = 1e300, most = 0;
        Decided d{};
        for (int r = 0; r < 5; ++r) {
            const auto start = std::chrono::steady_clock::now();
            d = c.decide();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            least = std::min(least, us);
            most = std::max(most, us);
        }
        const char* by = d.by == DecidedBy::Loop           ? "loop needed"
                         : d.by == DecidedBy::Outside      ? "outside: the loop as it is"
                         : d.by == DecidedBy::AccurateText ? "accurate text"
                         : d.by == DecidedBy::RoundedText  ? "rounded text (loop too long)"
                                                           : "loop's text, settled";
        std::printf("| %s | %s | %s | %s | %s%s |\n", c.name, outputs[i++], Time(least).c_str(),
                    Time(most).c_str(), by,
                    d.by == DecidedBy::Loop || d.by == DecidedBy::Outside
                        ? ""
                        : (": " + ReellAlsText(d.value, 12, 11)).c_str());
        std::fflush(stdout);
    }
    return 0;
}

// The counted call, apart so that callgrind can count it alone
// (--toggle-collect='*DecideCounted*'), after a first call has bound the
// dynamic symbols and touched the code. "wide-sum" is the wide stage's sum
// alone.
Decided DecideOnce(const std::string& output, std::int32_t n, std::int32_t k, extended p)
{
    if (output == "wide-sum") {
        const accurate::Value v = accurate::BinomialSum(n, k, p);
        return {bounded::ToExtended(v.value), DecidedBy::AccurateText};
    }
    return output == "sum" ? DecideBinomVertSumme(n, k, p, false) : DecideBinomVert(n, k, p, false);
}

[[gnu::noinline]] Decided DecideCounted(const std::string& output, std::int32_t n, std::int32_t k, extended p)
{
    return DecideOnce(output, n, k, p);
}

int DecidedOne(const char* output, const char* n, const char* k, const char* p)
{
    EstablishFloatingPointSetting();
    SetDecimalSeparator(',');
    const auto nn = static_cast<std::int32_t>(std::atol(n)), kk = static_cast<std::int32_t>(std::atol(k));
    const extended pp = ReellAusText(p);
    (void)DecideOnce(output, nn, kk, pp);
    const Decided d = DecideCounted(output, nn, kk, pp);
    const char* by = d.by == DecidedBy::Loop           ? "loop needed"
                     : d.by == DecidedBy::Outside      ? "outside"
                     : d.by == DecidedBy::AccurateText ? "accurate text"
                                                       : "loop's text, settled";
    std::printf(
        "%s: %s\n", by,
        d.by == DecidedBy::Loop || d.by == DecidedBy::Outside ? "-" : ReellAlsText(d.value, 12, 11).c_str());
    return 0;
}

}  // namespace kalmira::bench

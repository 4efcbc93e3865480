// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira_bench --outputs [SAMPLES]: per output and per question, the median,
// the 99th percentile and the worst time per call over SAMPLES random
// parameter sets per range (typical and extreme, a fixed seed), how each
// output was decided (DecidedBy; the normal and exponential outputs have one
// stage, the defined arithmetic), and R's time per call on the same sets in
// the same run (bench/r_yardstick.h). The outputs are timed as the run
// computes them: the decision with the loop where it runs. Then each defined
// loop at 10^7 counted operations (run/loop_work.h): its time and its time per counted
// operation.
//
// A time per call is the thread CPU time of a batch of calls on the same set
// (as many as fill about 50 µs, one where one call takes longer) divided by
// their number, the least of three batches (of the first call and one more
// for a call of a millisecond or more, the first alone from 10 ms on);
// Kalmira and R alike.
#include "bench/outputs_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/r_yardstick.h"
#include "bench/thread_cpu_time.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/UStetigeVerteilungen.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "questions/questions.h"
#include "run/decided_results.h"
#include "run/loop_work.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira::bench {

namespace {

// ---------------------------------------------------------------------------
// Timing.

volatile double sink;

// The least mean thread CPU time per call of three batches (ns).
template <class Call>
double PerCallNs(const Call& call)
{
    double t0 = ThreadCpuNs();
    call();
    const double first = ThreadCpuNs() - t0;
    const int batch = static_cast<int>(std::clamp(50000.0 / std::max(first, 1.0), 1.0, 2000.0));
    double least = first;
    // A call of a millisecond or more: the least of two; of 10 ms or more:
    // the one call.
    for (int r = 0; r < (first >= 1e7 ? 0 : first >= 1e6 ? 1 : 3); ++r) {
        t0 = ThreadCpuNs();
        for (int i = 0; i < batch; ++i) call();
        least = std::min(least, (ThreadCpuNs() - t0) / batch);
    }
    return least;
}

// ---------------------------------------------------------------------------
// The parameter sets: one of each distribution, as the window's fields hold
// them.

struct ParameterSet {
    std::int32_t n, k;
    extended p;
    std::int32_t hypN, NGr, M, hypK;
    extended mu;
    std::int32_t poissonK;
    extended geoP;
    std::int32_t geoK;
    extended x, normalMu, sigma;
    extended lambda, expoX;
    // The questions' interval around k (or x) and their q.
    extended from, to, q;
};

class Sets {
public:
    explicit Sets(bool extreme) : extreme(extreme) {}

    ParameterSet Next()
    {
        ParameterSet s{};
        Binomial(s);
        Hypergeometric(s);
        Poisson(s);
        Geometric(s);
        Normal(s);
        Exponential(s);
        return s;
    }

private:
    bool extreme;
    std::mt19937_64 random{extreme ? 20262u : 20261u};

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    std::int32_t LogUniform(double top)
    {
        return static_cast<std::int32_t>(std::exp(Uniform(0, std::log(top))));
    }
    // A decimal text of up to three digits, or (extreme) a digit times a power of ten.
    extended TypicalP() { return ReellAusText("0," + std::to_string(1 + random() % 999)); }
    extended ExtremeP()
    {
        return ReellAusText(std::to_string(1 + random() % 9) + "E-" + std::to_string(1 + random() % 12));
    }
    extended SomeP() { return extreme && random() % 2 == 0 ? ExtremeP() : TypicalP(); }
    extended Q()
    {
        if (!extreme) return static_cast<extended>(Uniform(0.001, 0.999));
        const extended tiny = std::pow(10.0L, static_cast<extended>(-Uniform(1, 12)));
        return random() % 2 == 0 ? tiny : 1.0L - tiny;
    }
    std::int32_t Near(double mean, double sd, double low, double high, double spread)
    {
        return static_cast<std::int32_t>(
            std::clamp(std::round(mean + Uniform(-spread, spread) * sd), low, high));
    }

    // Typical: classroom sizes, n up to 200; extreme: n log-uniform up to
    // 2^31 - 1, k within 40 deviations of the mean.
    void Binomial(ParameterSet& s)
    {
        s.n = extreme ? LogUniform(2147483647.0) : static_cast<std::int32_t>(Uniform(1, 201));
        s.p = SomeP();
        const double mean = s.n * static_cast<double>(s.p),
                     sd = std::sqrt(mean * (1 - static_cast<double>(s.p)));
        s.k = extreme ? Near(mean, sd, 0, s.n, 40) : static_cast<std::int32_t>(Uniform(0, s.n + 1));
        const double w = std::max(1.0, Uniform(0, 3) * sd);
        s.from = std::max(0.0, s.k - w);
        s.to = std::min<double>(s.n, s.k + w);
        s.q = Q();
    }
    // NGr up to 200 or log-uniform up to 2^31 - 1; M and n anywhere up to NGr,
    // k within the support (extreme: within 40 deviations of the mean).
    void Hypergeometric(ParameterSet& s)
    {
        s.NGr = extreme ? LogUniform(2147483647.0) : static_cast<std::int32_t>(Uniform(1, 201));
        s.M = static_cast<std::int32_t>(Uniform(0, s.NGr + 1.0));
        s.hypN = static_cast<std::int32_t>(Uniform(0, s.NGr + 1.0));
        const double low = std::max(0.0, double(s.hypN) - (double(s.NGr) - s.M)),
                     high = std::min(s.hypN, s.M);
        double k = Uniform(low, high + 1);
        if (extreme && s.NGr > 1) {
            const double mean = double(s.hypN) * s.M / s.NGr;
            const double sd =
                std::sqrt(mean * (1 - double(s.M) / s.NGr) * (double(s.NGr) - s.hypN) / (s.NGr - 1.0));
            k = mean + Uniform(-40, 40) * sd;
        }
        s.hypK = static_cast<std::int32_t>(std::clamp(std::floor(k), low, high));
    }
    // mu a decimal up to 50, or log-uniform from 10^-3 to 10^6; k near the
    // mean, at most 1754 (the factorial's limit).
    void Poisson(ParameterSet& s)
    {
        s.mu = extreme ? static_cast<extended>(std::exp(Uniform(std::log(1e-3), std::log(1e6))))
                       : ReellAusText(std::to_string(random() % 50) + "," + std::to_string(random() % 10));
        const double m = static_cast<double>(s.mu);
        s.poissonK = Near(m, std::sqrt(m) + 1, 0, 1754, extreme ? 40 : 3);
    }
    // k up to 200 or log-uniform up to 2^31 - 1.
    void Geometric(ParameterSet& s)
    {
        s.geoK = extreme ? LogUniform(2147483647.0) : static_cast<std::int32_t>(Uniform(1, 201));
        s.geoP = extreme ? ExtremeP() : TypicalP();
    }
    // |z| up to 5 with short decimals, or sigma from 10^-300 to 10^300 and z
    // from -150 to 150.
    void Normal(ParameterSet& s)
    {
        if (extreme) {
            s.sigma = std::pow(10.0L, static_cast<extended>(Uniform(-300, 300)));
            s.normalMu = s.sigma * static_cast<extended>(Uniform(-1000, 1000));
            s.x = s.normalMu + s.sigma * static_cast<extended>(Uniform(-150, 150));
        } else {
            s.sigma = ReellAusText(std::to_string(1 + random() % 20) + "," + std::to_string(random() % 10));
            s.normalMu = ReellAusText(std::to_string(random() % 200));
            s.x = s.normalMu + s.sigma * static_cast<extended>(Uniform(-5, 5));
        }
    }
    // lambda and x short decimals up to 10, or lambda from 10^-100 to 10^100
    // and lambda x from 10^-30 to 11500.
    void Exponential(ParameterSet& s)
    {
        if (extreme) {
            s.lambda = std::pow(10.0L, static_cast<extended>(Uniform(-100, 100)));
            s.expoX = std::exp(static_cast<extended>(Uniform(std::log(1e-30), std::log(11500.0)))) / s.lambda;
        } else {
            s.lambda = ReellAusText(std::to_string(random() % 10) + "," + std::to_string(1 + random() % 9));
            s.expoX = ReellAusText(std::to_string(random() % 10) + "," + std::to_string(random() % 10));
        }
    }
};

// ---------------------------------------------------------------------------
// The outputs and questions, each as Kalmira's call (giving how it was
// decided) and R's.

const char* StageName(DecidedBy by)
{
    switch (by) {
        case DecidedBy::Outside:
            return "outside (the loop as it is)";
        case DecidedBy::Loop:
            return "loop";
        case DecidedBy::LoopText:
            return "settled from the interval";
        case DecidedBy::AccurateText:
            return "accurate text";
        case DecidedBy::RoundedText:
            return "rounded text (loop too long)";
    }
    return "other";
}

struct Measured {
    std::string name;
    std::function<std::string(const ParameterSet&)> kalmira;  // the stage it took
    std::function<double(const ParameterSet&)> r;
};

// A call that may show boxes (swallowed by the benchmark's sink) or raise the
// run's error, which ends it as it ends the run.
template <class Call>
std::string Guarded(const Call& call)
{
    try {
        return call();
    } catch (const Exception&) {
        EstablishFloatingPointSetting();
        return "error";
    }
}

std::string Stage(const Decided& d)
{
    sink = static_cast<double>(d.value);
    return StageName(d.by);
}

std::string Defined(extended v)
{
    sink = static_cast<double>(v);
    return "defined arithmetic";
}

std::string Answered(double v)
{
    sink = v;
    return "answered";
}

double D(extended v)
{
    return static_cast<double>(v);
}

std::vector<Measured> Outputs()
{
    using S = const ParameterSet&;
    return {
        {"binomial P(X=k)",
         [](S s) { return Guarded([&] { return Stage(DecideBinomVert(s.n, s.k, s.p)); }); },
         [](S s) { return r::BinomialTerm(s.n, s.k, D(s.p)); }},
        {"binomial P(X≤k)",
         [](S s) { return Guarded([&] { return Stage(DecideBinomVertSumme(s.n, s.k, s.p)); }); },
         [](S s) { return r::BinomialSum(s.n, s.k, D(s.p)); }},
        {"hypergeometric P(X=k)",
         [](S s) { return Guarded([&] { return Stage(DecideHypGeoVert(s.hypN, s.NGr, s.M, s.hypK)); }); },
         [](S s) { return r::HypergeometricTerm(s.hypN, s.NGr, s.M, s.hypK); }},
        {"hypergeometric P(X≤k)",
         [](S s) {
             return Guarded([&] { return Stage(DecideHypGeoVertSumme(s.hypN, s.NGr, s.M, s.hypK)); });
         },
         [](S s) { return r::HypergeometricSum(s.hypN, s.NGr, s.M, s.hypK); }},
        {"Poisson P(X=k)",
         [](S s) { return Guarded([&] { return Stage(DecidePoissonVert(s.poissonK, s.mu)); }); },
         [](S s) { return r::PoissonTerm(s.poissonK, D(s.mu)); }},
        {"Poisson P(X≤k)",
         [](S s) { return Guarded([&] { return Stage(DecidePoissonVertSumme(s.poissonK, s.mu)); }); },
         [](S s) { return r::PoissonSum(s.poissonK, D(s.mu)); }},
        {"geometric P(X=k)",
         [](S s) { return Guarded([&] { return Stage(DecideGeoVert(s.geoK, s.geoP)); }); },
         [](S s) { return r::GeometricTerm(s.geoK, D(s.geoP)); }},
        {"geometric P(X≤k)",
         [](S s) { return Guarded([&] { return Stage(DecideGeoVertSumme(s.geoK, s.geoP)); }); },
         [](S s) { return r::GeometricSum(s.geoK, D(s.geoP)); }},
        {"normal density",
         [](S s) { return Guarded([&] { return Defined(NormalVertDichte(s.x, s.normalMu, s.sigma)); }); },
         [](S s) { return r::NormalDensity(D(s.x), D(s.normalMu), D(s.sigma)); }},
        {"normal Φ",
         [](S s) { return Guarded([&] { return Defined(NormalVertPhi(s.x, s.normalMu, s.sigma)); }); },
         [](S s) { return r::NormalDistribution(D(s.x), D(s.normalMu), D(s.sigma)); }},
        {"exponential density",
         [](S s) { return Guarded([&] { return Defined(ExpoVertDichte(s.lambda, s.expoX)); }); },
         [](S s) { return r::ExponentialDensity(D(s.lambda), D(s.expoX)); }},
        {"exponential F",
         [](S s) { return Guarded([&] { return Defined(ExpoVertVerteilung(s.lambda, s.expoX)); }); },
         [](S s) { return r::ExponentialDistribution(D(s.lambda), D(s.expoX)); }},
    };
}

// A question's answer, or its refusal.
template <class Ask>
std::string Question(const Ask& ask)
{
    try {
        return Answered(ask());
    } catch (const questions::QuestionError&) {
        EstablishFloatingPointSetting();
        return "refused";
    }
}

struct Group {
    const char* name;
    std::function<questions::Parameters(const ParameterSet&)> parameters;
    // The interval's ends, the upper tail's point (at the set's k or x), q.
    std::function<double(const ParameterSet&, double a, double b)> rInterval;
    std::function<double(const ParameterSet&)> rUpper;
    std::function<double(const ParameterSet&)> rQuantile;
    bool discrete;
};

std::vector<Group> Groups()
{
    using S = const ParameterSet&;
    return {
        {"binomial", [](S s) { return questions::Binomial(s.n, s.p); },
         [](S s, double a, double b) {
             return r::BinomialSum(s.n, b, D(s.p)) - r::BinomialSum(s.n, a - 1, D(s.p));
         },
         [](S s) { return r::BinomialSum(s.n, s.k - 1.0, D(s.p), false); },
         [](S s) { return r::BinomialQuantile(s.n, D(s.p), D(s.q)); }, true},
        {"hypergeometric", [](S s) { return questions::Hypergeometric(s.hypN, s.NGr, s.M); },
         [](S s, double a, double b) {
             return r::HypergeometricSum(s.hypN, s.NGr, s.M, b) -
                    r::HypergeometricSum(s.hypN, s.NGr, s.M, a - 1);
         },
         [](S s) { return r::HypergeometricSum(s.hypN, s.NGr, s.M, s.hypK - 1.0, false); },
         [](S s) { return r::HypergeometricQuantile(s.hypN, s.NGr, s.M, D(s.q)); }, true},
        {"Poisson", [](S s) { return questions::Poisson(s.mu); },
         [](S s, double a, double b) { return r::PoissonSum(b, D(s.mu)) - r::PoissonSum(a - 1, D(s.mu)); },
         [](S s) { return r::PoissonSum(s.poissonK - 1.0, D(s.mu), false); },
         [](S s) { return r::PoissonQuantile(D(s.mu), D(s.q)); }, true},
        {"geometric", [](S s) { return questions::Geometric(s.geoP); },
         [](S s, double a, double b) {
             return r::GeometricSum(b, D(s.geoP)) - r::GeometricSum(a - 1, D(s.geoP));
         },
         [](S s) { return r::GeometricSum(s.geoK - 1.0, D(s.geoP), false); },
         [](S s) { return r::GeometricQuantile(D(s.geoP), D(s.q)); }, true},
        {"normal", [](S s) { return questions::Normal(s.normalMu, s.sigma); },
         [](S s, double a, double b) {
             return r::NormalDistribution(b, D(s.normalMu), D(s.sigma)) -
                    r::NormalDistribution(a, D(s.normalMu), D(s.sigma));
         },
         [](S s) { return r::NormalDistribution(D(s.x), D(s.normalMu), D(s.sigma), false); },
         [](S s) { return r::NormalQuantile(D(s.normalMu), D(s.sigma), D(s.q)); }, false},
        {"exponential", [](S s) { return questions::Exponential(s.lambda); },
         [](S s, double a, double b) {
             return r::ExponentialDistribution(D(s.lambda), b) - r::ExponentialDistribution(D(s.lambda), a);
         },
         [](S s) { return r::ExponentialDistribution(D(s.lambda), D(s.expoX), false); },
         [](S s) { return r::ExponentialQuantile(D(s.lambda), D(s.q)); }, false},
    };
}

// The interval's ends for a group: around k (discrete, the set's own
// from/to for the binomial, else k +- 3 deviations' worth of integers) or x
// (continuous, x to x + 2 sigma or 2 / lambda).
struct Ends {
    extended a, b;
};
Ends IntervalEnds(const Group& g, const ParameterSet& s)
{
    const std::string name = g.name;
    if (name == "binomial") return {s.from, s.to};
    if (name == "hypergeometric")
        return {static_cast<extended>(s.hypK) - 3, static_cast<extended>(s.hypK) + 3};
    if (name == "Poisson") {
        const extended w = std::floor(std::sqrt(s.mu) * 2 + 1);
        return {static_cast<extended>(s.poissonK) - w, static_cast<extended>(s.poissonK) + w};
    }
    if (name == "geometric") return {static_cast<extended>(s.geoK), static_cast<extended>(s.geoK) * 2};
    if (name == "normal") return {s.x, s.x + 2 * s.sigma};
    return {s.expoX, s.expoX + 2 / s.lambda};
}

// Sets the group's point (k or x) for the upper tail.
questions::Parameters WithPoint(questions::Parameters p, const ParameterSet& s)
{
    p.k = p.group == FieldGroup::Binomial         ? s.k
          : p.group == FieldGroup::Hypergeometric ? s.hypK
          : p.group == FieldGroup::Poisson        ? s.poissonK
                                                  : s.geoK;
    p.x = p.group == FieldGroup::Normal ? s.x : s.expoX;
    return p;
}

// ---------------------------------------------------------------------------
// The figures.

struct Row {
    std::vector<double> kalmira, r;
    std::map<std::string, int> stages;
    double worst = -1;
    std::string worstSet;

    void Add(double ns, const std::string& stage, const std::string& set)
    {
        kalmira.push_back(ns);
        stages[stage]++;
        if (ns > worst) {
            worst = ns;
            worstSet = set;
        }
    }
};

// The parameters of the group an output or question belongs to (its name's
// first word).
std::string Describe(const std::string& name, const ParameterSet& s)
{
    const auto e = [](extended v) { return ReellKurzText(v); };
    const auto i = [](std::int32_t v) { return std::to_string(v); };
    const std::string group = name.substr(0, name.find(' '));
    if (group == "binomial") return "n=" + i(s.n) + " p=" + e(s.p) + " k=" + i(s.k) + " q=" + e(s.q);
    if (group == "hypergeometric")
        return "n=" + i(s.hypN) + " NGr=" + i(s.NGr) + " M=" + i(s.M) + " k=" + i(s.hypK) + " q=" + e(s.q);
    if (group == "Poisson") return "mu=" + e(s.mu) + " k=" + i(s.poissonK) + " q=" + e(s.q);
    if (group == "geometric") return "p=" + e(s.geoP) + " k=" + i(s.geoK) + " q=" + e(s.q);
    if (group == "normal")
        return "x=" + e(s.x) + " mu=" + e(s.normalMu) + " sigma=" + e(s.sigma) + " q=" + e(s.q);
    return "lambda=" + e(s.lambda) + " x=" + e(s.expoX) + " q=" + e(s.q);
}

double Percentile(std::vector<double> v, double f)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(f * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

std::string Time(double ns)
{
    char b[32];
    if (std::isnan(ns))
        return "–";
    else if (ns < 1e3)
        std::snprintf(b, sizeof b, "%.2f µs", ns / 1e3);
    else if (ns < 1e6)
        std::snprintf(b, sizeof b, "%.0f µs", ns / 1e3);
    else
        std::snprintf(b, sizeof b, "%.1f ms", ns / 1e6);
    return b;
}

void Print(const std::string& name, const char* range, const Row& row)
{
    std::string stages;
    for (const auto& [stage, count] : row.stages)
        stages += (stages.empty() ? "" : ", ") + stage + " " + std::to_string(count);
    const double km = Percentile(row.kalmira, 0.5), rm = Percentile(row.r, 0.5);
    char ratio[32] = "–";
    if (!std::isnan(rm) && rm > 0) std::snprintf(ratio, sizeof ratio, "%.2f", km / rm);
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(), range,
                Time(km).c_str(), Time(Percentile(row.kalmira, 0.99)).c_str(),
                Time(Percentile(row.kalmira, 1.0)).c_str(), Time(rm).c_str(),
                Time(Percentile(row.r, 0.99)).c_str(), Time(Percentile(row.r, 1.0)).c_str(), ratio,
                stages.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s, %s: worst at %s\n", name.c_str(), range, row.worstSet.c_str());
}

void Header(const char* what)
{
    std::printf(
        "\n| %s | range | median | 99th percentile | worst | R median | R 99th | R worst | median ÷ R's "
        "| settled by |\n|---|---|---|---|---|---|---|---|---|---|\n",
        what);
}

// Each defined loop at 10^7 counted operations (five times the work limit,
// so that the time is well above the timer's resolution), timed on its own
// (thread CPU time, least of three).
void LoopsAtTheLimit()
{
    std::printf(
        "\n| loop at 10^7 counted operations | counted operations | time | per counted operation |\n"
        "|---|---|---|---|\n");
    const auto largest = [](const std::function<double(std::int32_t)>& work) {
        std::int32_t low = 1, high = 2147483647;
        while (low < high) {  // the largest m with work(m) <= 10^7
            const std::int32_t mid = low + (high - low + 1) / 2;
            if (work(mid) <= 1e7)
                low = mid;
            else
                high = mid - 1;
        }
        return low;
    };
    // Shapes where the kernels skip the least: terms around the mode, 1 - p
    // not a power of two (the binomial's products by it run in full).
    const extended p = ReellAusText("0,3");
    const auto around = [](std::int32_t n) { return static_cast<std::int32_t>(std::int64_t{n} * 3 / 10); };
    const std::int32_t sumN = largest([&](std::int32_t n) { return BinomVertSummeWork(n, n); });
    const std::int32_t termN = largest([&](std::int32_t n) { return BinomVertWork(n, around(n)); });
    const std::int32_t hypK = largest(
        [](std::int32_t k) { return k > 100000 ? 1e300 : HypGeoVertSummeWork(2 * k, 4 * k, 2 * k, k); });
    const std::int32_t geoK = largest([](std::int32_t k) { return GeoVertSummeWork(k); });
    const extended geoP = ReellAusText("1E-9");
    const struct {
        std::string name;
        double work;
        std::function<extended()> loop;
    } loops[] = {
        {"BinomVertSumme(" + std::to_string(sumN) + ", " + std::to_string(sumN) + ", 0,3)",
         BinomVertSummeWork(sumN, sumN), [&] { return BinomVertSumme(sumN, sumN, p); }},
        {"BinomVert(" + std::to_string(termN) + ", " + std::to_string(around(termN)) + ", 0,3)",
         BinomVertWork(termN, around(termN)), [&] { return BinomVert(termN, around(termN), p); }},
        {"HypGeoVertSumme(" + std::to_string(2 * hypK) + ", " + std::to_string(4 * hypK) + ", " +
             std::to_string(2 * hypK) + ", " + std::to_string(hypK) + ")",
         HypGeoVertSummeWork(2 * hypK, 4 * hypK, 2 * hypK, hypK),
         [&] { return HypGeoVertSumme(2 * hypK, 4 * hypK, 2 * hypK, hypK); }},
        {"GeoVertSumme(" + std::to_string(geoK) + ", 1E-9)", GeoVertSummeWork(geoK),
         [&] { return GeoVertSumme(geoK, geoP); }},
        {"PoissonVertSumme(1754, 1500) (the largest Poisson sum)", PoissonVertSummeWork(1754),
         [] { return PoissonVertSumme(1754, 1500.0L); }},
        // Outside the decision's domain (the terms below 1000 are refused, with
        // one box), where the loop runs as it is: the coefficients' guards
        // keep C(NGr, n) below 10^4932, which bounds such loops near this size.
        {"HypGeoVertSumme(9000, 16000, 8000, 5000) (outside: the loop as it is)",
         HypGeoVertSummeWork(9000, 16000, 8000, 5000),
         [] { return HypGeoVertSumme(9000, 16000, 8000, 5000); }},
    };
    for (const auto& l : loops) {
        const double ns = PerCallNs([&] { sink = static_cast<double>(l.loop()); });
        std::printf("| %s | %.3g | %s | %.3f ns |\n", l.name.c_str(), l.work, Time(ns).c_str(), ns / l.work);
        std::fflush(stdout);
    }
}

}  // namespace

int OutputsBench(int samples)
{
    if (samples == 0) {  // --outputs 0: the loops at 10^7 operations alone
        EstablishFloatingPointSetting();
        SetDecimalSeparator(',');
        LoopsAtTheLimit();
        return 0;
    }
    EstablishFloatingPointSetting();
    SetDecimalSeparator(',');
    std::printf("R's libRmath: %s\n",
                r::Available() ? "linked (r-mathlib)" : "not built in (no libRmath found)");
    const std::vector<Measured> outputs = Outputs();
    const std::vector<Group> groups = Groups();
    std::map<std::string, Row> outputRows[2], questionRows[2];
    for (int range = 0; range < 2; ++range) {
        Sets sets(range == 1);
        for (int i = 0; i < samples; ++i) {
            const ParameterSet s = sets.Next();
            for (const Measured& m : outputs) {
                Row& row = outputRows[range][m.name];
                std::string stage;
                const double ns = PerCallNs([&] { stage = m.kalmira(s); });
                row.Add(ns, stage, Describe(m.name, s));
                if (r::Available()) row.r.push_back(PerCallNs([&] { sink = m.r(s); }));
            }
            for (const Group& g : groups) {
                const questions::Parameters p = WithPoint(g.parameters(s), s);
                const Ends e = IntervalEnds(g, s);
                const struct {
                    std::string name;
                    std::function<std::string()> kalmira;
                    std::function<double()> r;
                } asked[] = {
                    {std::string(g.name) + " P(a≤X≤b)",
                     [&] { return Question([&] { return questions::Interval(p, e.a, e.b).value; }); },
                     [&] { return g.rInterval(s, D(e.a), D(e.b)); }},
                    {std::string(g.name) + (g.discrete ? " P(X≥k)" : " P(X>x)"),
                     [&] { return Question([&] { return questions::Upper(p).value; }); },
                     [&] { return g.rUpper(s); }},
                    {std::string(g.name) + " quantile",
                     [&] { return Question([&] { return questions::QuantileOf(p, s.q).value; }); },
                     [&] { return g.rQuantile(s); }},
                };
                for (const auto& a : asked) {
                    Row& row = questionRows[range][a.name];
                    std::string stage;
                    const double ns = PerCallNs([&] { stage = a.kalmira(); });
                    row.Add(ns, stage, Describe(a.name, s));
                    if (r::Available()) row.r.push_back(PerCallNs([&] { sink = a.r(); }));
                }
            }
        }
    }
    for (const char* what : {"output", "question"}) {
        Header(what);
        const bool isOutput = std::string(what) == "output";
        for (int range = 0; range < 2; ++range) {
            const auto& rows = isOutput ? outputRows[range] : questionRows[range];
            std::vector<std::string> order;
            if (isOutput)
                for (const Measured& m : outputs) order.push_back(m.name);
            else
                for (const auto& [name, row] : rows) order.push_back(name);
            for (const std::string& name : order)
                Print(name, range == 0 ? "typical" : "extreme", rows.at(name));
        }
    }
    LoopsAtTheLimit();
    return 0;
}

}  // namespace kalmira::bench

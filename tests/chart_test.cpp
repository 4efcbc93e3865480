// SPDX-License-Identifier: GPL-3.0-or-later
// The chart as data: round ticks, which k are shown, how many k one bar
// holds, the bars' probabilities and their asked parts. The distributions are
// whole-number weights (chart_test_sources.h), so every expected probability
// is an exact rational rounded once; the shown ranges, bar counts and ticks
// are derived by hand in each row's comment.
#include "chart/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/svg_writer.h"
#include "chart_test_sources.h"
#include "numbertext/decimal_separator.h"

using namespace kalmira;
using test::WeightedSource;

namespace {

// ---- Round steps and ticks ----

struct StepRow {
    const char* name;
    extended least;
    int mantissa, exponent;
};

const StepRow kSteps[] = {
    {"exactly 1", 1, 1, 0},
    {"just above 1", 1.01L, 2, 0},
    {"2.5 takes 5", 2.5L, 5, 0},
    {"7 takes 10", 7, 1, 1},
    {"130 takes 200", 130, 2, 2},
    {"0.3 takes 0.5", 0.3L, 5, -1},
    {"0.00012 takes 0.0002", 0.00012L, 2, -4},
    {"1865.67 takes 2000", 1865.67L, 2, 3},
    {"nothing takes 1", 0, 1, 0},
};

TEST(ChartTicks, RoundStepAtLeast)
{
    for (const StepRow& row : kSteps) {
        SCOPED_TRACE(row.name);
        const RoundStep step = RoundStepAtLeast(row.least);
        EXPECT_EQ(step.mantissa, row.mantissa);
        EXPECT_EQ(step.exponent, row.exponent);
    }
}

struct TickRow {
    const char* name;
    extended low, high;
    int most;
    bool whole;
    std::vector<std::string> labels;  // with a decimal comma
};

// Each step is the smallest of 1, 2, 5 x 10^n that is at least
// (high - low) / (most - 1), grown while more than `most` multiples fit.
const std::vector<TickRow> kTicks = {
    {"0..10, 6 ticks: step 2", 0, 10, 6, false, {"0", "2", "4", "6", "8", "10"}},
    {"412..588: step 50 (176 / 5 = 35.2)", 412, 588, 6, true, {"450", "500", "550"}},
    {"0..0.25: step 0.05", 0, 0.25L, 6, false, {"0", "0,05", "0,1", "0,15", "0,2", "0,25"}},
    {"-3.2..4.1: step 2 (7.3 / 7 = 1.04)", -3.2L, 4.1L, 8, false, {"-2", "0", "2", "4"}},
    {"0..10^6: step 200000", 0, 1e6L, 6, false, {"0", "200000", "400000", "600000", "800000", "1000000"}},
    {"k 0..1: whole numbers keep step 1", 0, 1, 5, true, {"0", "1"}},
    {"one value, 8..8: its one tick", 8, 8, 6, true, {"8"}},
    {"0..0.0007: step 0.0002, still fixed", 0, 0.0007L, 5, false, {"0", "0,0002", "0,0004", "0,0006"}},
    {"0..0.00007: step 0.00002, scientific", 0, 0.00007L, 5, false, {"0", "2E-5", "4E-5", "6E-5"}},
    {"0..1: 11 ticks fit 0.1 exactly",
     0,
     1,
     11,
     false,
     {"0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9", "1"}},
    // The span 2E4932 is beyond the largest extended, 1.19E4932.
    {"-10^4932..10^4932: beyond the numbers, none", -1e4932L, 1e4932L, 6, false, {}},
    // A span of about 10^11 at 10^30 (a few units of its last place): steps
    // of 2 10^10 put its ends 5 10^19 steps from 0, more than an int64 counts.
    {"10^30..10^30 + 10^11: none", 1e30L, 1e30L + 1e11L, 6, false, {}},
    // 10^-4931 / 5 = 2E-4932 is below the smallest normal extended,
    // 3.36E-4932, whose smaller multiples are written "0": steps of 5E-4932.
    {"0..10^-4931: no step below the smallest normal number",
     0,
     1e-4931L,
     6,
     false,
     {"0", "5E-4932", "1E-4931"}},
};

TEST(ChartTicks, RoundNumbersWithGermanLabels)
{
    SetDecimalSeparator(',');
    for (const TickRow& row : kTicks) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> labels;
        for (const extended value : TicksOf(row.low, row.high, row.most, row.whole).values)
            labels.push_back(TickLabel(value));
        EXPECT_EQ(labels, row.labels);
    }
}

TEST(ChartTicks, LabelsFollowTheSeparator)
{
    SetDecimalSeparator('.');
    EXPECT_EQ(TickLabel(StepValue({5, -2}, 3)), "0.15");
    SetDecimalSeparator(',');
    EXPECT_EQ(TickLabel(StepValue({5, -2}, 3)), "0,15");
}

// ---- Bars ----

// 100 values of weight 1 on each side of 800 values of weight 2^50: the
// tails hold 100 / W < 1.2e-16 each (W = 200 + 800 * 2^50), far below half
// of 10^-12, so the chart shows k = 100 .. 899 only.
WeightedSource Tailed()
{
    std::vector<std::uint64_t> weights(1000, 1);
    for (std::size_t k = 100; k < 900; ++k) weights[k] = std::uint64_t{1} << 50;
    return WeightedSource(0, weights);
}

// 10000 values: weight 2^50 on 5000..5099, 1 on the others. The tails hold
// 5000 / W and 4900 / W < 4.5 * 10^-14 each (W > 100 * 2^50), below half of
// 10^-12, so the chart shows k = 5000 .. 5099 unless asked otherwise.
WeightedSource Peaked()
{
    std::vector<std::uint64_t> weights(10000, 1);
    for (std::size_t k = 5000; k < 5100; ++k) weights[k] = std::uint64_t{1} << 50;
    return WeightedSource(0, weights);
}

// A source made by `make`, kept behind a pointer so that rows can hold
// sources of other kinds too.
std::function<std::unique_ptr<WeightedSource>()> Whole(std::function<WeightedSource()> make)
{
    return [make] { return std::make_unique<WeightedSource>(make()); };
}

Area Interval(extended a, extended b)
{
    return {AreaKind::Interval, a, b, 0};
}
Area Upper(extended a)
{
    return {AreaKind::Upper, a, 0, 0};
}
Area UpTo(extended q)
{
    return {AreaKind::Quantile, 0, 0, q};
}

struct BarRow {
    const char* name;
    std::function<std::unique_ptr<WeightedSource>()> source;
    Area area;
    std::int64_t askedFirst, askedLast;  // the k the area holds
    std::int64_t from, to;
    bool clipped;
    std::int64_t perBar;
    std::size_t bars;
    std::vector<std::string> notes;
};

// The chart is 640 units wide, its plot 640 - 80 - 24 = 536: up to 536 bars
// of one unit. Values per bar: the smallest 1, 2, 5 x 10^n >= count / 536.
const std::vector<BarRow> kBarRows = {
    {"5 values, 1..3", Whole([] { return test::Uniform(5); }), Interval(1, 3), 1, 3, 0, 4, false, 1, 5, {}},
    // All probability at one k (a binomial distribution with n = 0).
    {"1 value, upper tail from 0",
     Whole([] { return test::Uniform(1); }),
     Upper(0),
     0,
     0,
     0,
     0,
     false,
     1,
     1,
     {}},
    {"10 values, upper tail from 7",
     Whole([] { return test::Uniform(10); }),
     Upper(7),
     7,
     9,
     0,
     9,
     false,
     1,
     10,
     {}},
    // (k + 1) / 10 >= 0.35 first at k = 3.
    {"10 values, up to the 0.35 quantile",
     Whole([] { return test::Uniform(10); }),
     UpTo(0.35L),
     0,
     3,
     0,
     9,
     false,
     1,
     10,
     {}},
    // 1000 / 536 = 1.87: two k a bar, 500 bars from 0-1 to 998-999.
    {"1000 values, 101..350",
     Whole([] { return test::Uniform(1000); }),
     Interval(101, 350),
     101,
     350,
     0,
     999,
     false,
     2,
     500,
     {"je 2 Werte von k zu einem Balken zusammengefasst"}},
    // 10^6 / 536 = 1865.7: 2000 k a bar, 500 bars.
    {"10^6 values, upper tail from 250001",
     Whole([] { return test::Uniform(1000000); }),
     Upper(250001),
     250001,
     999999,
     0,
     999999,
     false,
     2000,
     500,
     {"je 2000 Werte von k zu einem Balken zusammengefasst"}},
    // Clipped to 100..899, 800 values: two a bar. The median: q W = 100 + 400
    // * 2^50 is first reached at k = 100 + 399.
    {"tails clipped, up to the median",
     Whole(Tailed),
     UpTo(0.5L),
     0,
     499,
     100,
     899,
     true,
     2,
     400,
     {"gezeigt: k von 100 bis 899; außerhalb zusammen < 10⁻¹²",
      "je 2 Werte von k zu einem Balken zusammengefasst"}},
    // An asked range in the tail widens what is shown to it: 50..899, 850
    // values, two a bar from 50-51 on, 425 bars.
    {"tails clipped, asked range in the left tail",
     Whole(Tailed),
     Interval(50, 60),
     50,
     60,
     50,
     899,
     true,
     2,
     425,
     {"gezeigt: k von 50 bis 899; außerhalb zusammen < 10⁻¹²",
      "je 2 Werte von k zu einem Balken zusammengefasst"}},
    // An asked end widens the range by at most the width of the values that
    // hold the mass, 5000..5099, 100 of them: up to 4900 and 5199, not to
    // 4899, 5200 or 10. One k a bar.
    {"far tails clipped, asked from 100 before the mass",
     Whole(Peaked),
     Interval(4900, 4910),
     4900,
     4910,
     4900,
     5099,
     true,
     1,
     200,
     {"gezeigt: k von 4900 bis 5099; außerhalb zusammen < 10⁻¹²"}},
    {"far tails clipped, asked 200 to 101 before the mass",
     Whole(Peaked),
     Interval(4800, 4899),
     4800,
     4899,
     5000,
     5099,
     true,
     1,
     100,
     {"gezeigt: k von 5000 bis 5099; außerhalb zusammen < 10⁻¹²"}},
    {"far tails clipped, asked up to 100 after the mass",
     Whole(Peaked),
     Interval(5050, 5199),
     5050,
     5199,
     5000,
     5199,
     true,
     1,
     200,
     {"gezeigt: k von 5000 bis 5199; außerhalb zusammen < 10⁻¹²"}},
    {"far tails clipped, asked up to 101 after the mass",
     Whole(Peaked),
     Interval(5050, 5200),
     5050,
     5200,
     5000,
     5099,
     true,
     1,
     100,
     {"gezeigt: k von 5000 bis 5099; außerhalb zusammen < 10⁻¹²"}},
    {"far tails clipped, upper tail from 10",
     Whole(Peaked),
     Upper(10),
     10,
     9999,
     5000,
     5099,
     true,
     1,
     100,
     {"gezeigt: k von 5000 bis 5099; außerhalb zusammen < 10⁻¹²"}},
    // 1000 values of weight 1 of which only 0..599 are admitted: 400/1000
    // lies beyond, and the note says so; 600 values, two a bar.
    {"the largest admitted k cuts off 0,4",
     [] { return std::make_unique<test::CutSource>(test::Uniform(1000), 599); },
     Area{},
     1,
     0,
     0,
     599,
     true,
     2,
     300,
     {"gezeigt: k von 0 bis 599; außerhalb zusammen 0,4",
      "je 2 Werte von k zu einem Balken zusammengefasst"}},
};

std::vector<std::string> LabelTexts(const Chart& chart)
{
    std::vector<std::string> texts;
    for (const Label& label : chart.labels) texts.push_back(label.text);
    return texts;
}

TEST(ChartBars, ShownRangeBarsAndShadedParts)
{
    SetDecimalSeparator(',');
    for (const BarRow& row : kBarRows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<WeightedSource> shared = row.source();
        const WeightedSource& source = *shared;
        ChartRequest request;
        request.width = 640;
        request.height = 400;
        request.area = row.area;
        const Chart chart = DiscreteChart(source, request);

        // 1. What is shown and how.
        EXPECT_EQ(chart.shownFrom, row.from);
        EXPECT_EQ(chart.shownTo, row.to);
        EXPECT_EQ(chart.clipped, row.clipped);
        EXPECT_EQ(chart.valuesPerBar, row.perBar);
        ASSERT_EQ(chart.bars.size(), row.bars);
        EXPECT_LE(chart.bars.size(), static_cast<std::size_t>(chart.plot.width / kNarrowestBar));
        const std::vector<std::string> texts = LabelTexts(chart);
        for (const std::string& note : row.notes)
            EXPECT_NE(std::find(texts.begin(), texts.end(), note), texts.end()) << note;

        // 2. The bars cover from .. to without gap or overlap, start at
        // multiples of the values per bar, and each holds the weights of its
        // k; the weights add up to those of the shown range exactly.
        std::int64_t next = row.from;
        std::uint64_t weights = 0, shadedWeights = 0;
        extended sum = 0;
        for (const Bar& bar : chart.bars) {
            ASSERT_EQ(bar.first, next);
            ASSERT_LE(bar.first, bar.last);
            if (bar.first != row.from) {
                EXPECT_EQ(bar.first % row.perBar, 0);
            }
            next = bar.last + 1;
            const std::uint64_t w = source.WeightOf(bar.first, bar.last);
            EXPECT_EQ(bar.probability, static_cast<extended>(w) / static_cast<extended>(source.Total()));
            // The asked part: the weights of the k in both the bar and the area.
            const std::int64_t inFirst = std::max(bar.first, row.askedFirst);
            const std::int64_t inLast = std::min(bar.last, row.askedLast);
            const std::uint64_t inside = inFirst <= inLast ? source.WeightOf(inFirst, inLast) : 0;
            EXPECT_EQ(bar.shaded, static_cast<extended>(inside) / static_cast<extended>(source.Total()))
                << "bar " << bar.first << ".." << bar.last;
            if (row.perBar == 1) {
                EXPECT_EQ(bar.shaded > 0, bar.first >= row.askedFirst && bar.first <= row.askedLast)
                    << bar.first;
            }
            weights += w;
            shadedWeights += inside;
            sum += bar.probability;
            // Inside the plot, and no taller than the axis.
            EXPECT_GE(bar.box.left, chart.plot.left - 1e-9);
            EXPECT_LE(bar.box.left + bar.box.width, chart.plot.left + chart.plot.width + 1e-9);
            EXPECT_GE(bar.box.top, chart.plot.top - 1e-9);
        }
        EXPECT_EQ(next, row.to + 1);
        EXPECT_EQ(weights, source.WeightOf(row.from, row.to));
        const std::int64_t shadedFrom = std::max(row.askedFirst, row.from);
        const std::int64_t shadedTo = std::min(row.askedLast, row.to);
        EXPECT_EQ(shadedWeights, shadedFrom <= shadedTo ? source.WeightOf(shadedFrom, shadedTo) : 0);
        // The probabilities, each rounded once, add up to the shown range's
        // within one rounding per bar.
        const extended shown = static_cast<extended>(weights) / static_cast<extended>(source.Total());
        // (2^-64 relative each, in extended.)
        EXPECT_LE(std::fabs(sum - shown), shown * 0x1p-64L * static_cast<extended>(chart.bars.size() + 1))
            << static_cast<double>(sum - shown);

        // 3. The tallest bar reaches at most the top tick, which is a round
        // number at or above it.
        ASSERT_FALSE(chart.yTicks.empty());
        for (const Bar& bar : chart.bars) EXPECT_LE(bar.probability, chart.yTicks.back().value);
        EXPECT_EQ(chart.yTicks.front().value, 0);
    }
}

// A test's rejection region, both tails k <= a and k >= b: each bar's
// shaded part holds the weights of its k in either tail, also where a bar
// holds k of both parts (1000 values, two a bar), and the tails' inner ends
// widen what a clipped chart shows.
TEST(ChartBars, BothTailsShaded)
{
    SetDecimalSeparator(',');
    const struct {
        const char* name;
        WeightedSource source;
        extended a, b;
        std::int64_t from, to;
    } rows[] = {
        {"10 values, k <= 2 or k >= 7", test::Uniform(10), 2, 7, 0, 9},
        {"1000 values, ends inside a bar", test::Uniform(1000), 122, 877, 0, 999},
        {"one side empty", test::Uniform(10), -1, 8, 0, 9},
        // The tails outside 100 .. 899 carry less than 10^-12: shown only
        // up to the region's inner ends.
        {"clipped, ends beyond the shown range", Tailed(), 50, 950, 50, 950},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChartRequest request;
        request.area = {AreaKind::Tails, row.a, row.b, 0};
        const Chart chart = DiscreteChart(row.source, request);
        EXPECT_EQ(chart.shownFrom, row.from);
        EXPECT_EQ(chart.shownTo, row.to);
        const auto lowEnd = static_cast<std::int64_t>(row.a), highStart = static_cast<std::int64_t>(row.b);
        for (const Bar& bar : chart.bars) {
            std::uint64_t inside = 0;
            if (bar.first <= lowEnd) inside += row.source.WeightOf(bar.first, std::min(bar.last, lowEnd));
            if (bar.last >= highStart)
                inside += row.source.WeightOf(std::max(bar.first, highStart), bar.last);
            EXPECT_EQ(bar.shaded, static_cast<extended>(inside) / static_cast<extended>(row.source.Total()))
                << "bar " << bar.first << ".." << bar.last;
        }
    }
}

// 1000 values from k = 999999001 to 1000000000: a plot 536 wide takes
// 536 / 70 + 1 = 8 ticks at most, 999 / 7 = 142.7 asks for a step of 200:
// 999999200, 999999400, 999999600, 999999800 and 1000000000. The last lies
// at 80 + 536 * 999.5 / 1000 = 615.7, where its ten digits, 66.7 units wide
// (556 per 1000 of the 12 units each, Helvetica's digits, as Arial's and
// Liberation Sans'), would end at 649, beyond the chart's 640: it is left
// out, the others are kept.
TEST(ChartBars, TickLabelsAreNotCutOffAtTheEdge)
{
    SetDecimalSeparator(',');
    const WeightedSource source(999999001, std::vector<std::uint64_t>(1000, 1));
    ChartRequest request;
    request.width = 640;
    request.height = 400;
    const Chart chart = DiscreteChart(source, request);
    std::vector<std::string> labels;
    for (const Tick& tick : chart.xTicks) {
        labels.push_back(tick.label);
        const double half = 6.672 * static_cast<double>(tick.label.size()) / 2;
        EXPECT_GE(tick.position - half, 0) << tick.label;
        EXPECT_LE(tick.position + half, chart.width) << tick.label;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"999999200", "999999400", "999999600", "999999800"}));
}

TEST(ChartBars, AxisNames)
{
    ChartRequest request;
    const std::vector<std::string> single = LabelTexts(DiscreteChart(test::Uniform(5), request));
    EXPECT_NE(std::find(single.begin(), single.end(), "k"), single.end());
    EXPECT_NE(std::find(single.begin(), single.end(), "P(X = k)"), single.end());
    const std::vector<std::string> grouped = LabelTexts(DiscreteChart(test::Uniform(100000), request));
    EXPECT_NE(std::find(grouped.begin(), grouped.end(), "P(X = k), je Balken summiert"), grouped.end());
}

// ---- The density ----

TEST(ChartCurve, FlatDensityWithShadedInterval)
{
    // The density 1/2 on [0, 2]: the support starts at 0; the upper end is
    // the quantile 1 - 5 * 10^-7, x = 2 - 10^-6, shown with 6 digits as 2.
    SetDecimalSeparator(',');
    ChartRequest request;
    request.area = Interval(0.5L, 1.5L);
    const Chart chart = ContinuousChart(test::HalfOnZeroToTwo(), request);
    EXPECT_EQ(chart.shownFrom, 0);
    EXPECT_EQ(chart.shownTo, 2 - 1e-6L * 1);
    const std::vector<std::string> texts = LabelTexts(chart);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "gezeigt: x von 0 bis 2; außerhalb zusammen < 10⁻⁶"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Dichte f(x)"), texts.end());
    // The curve is flat at the top tick 0,5.
    ASSERT_FALSE(chart.curve.empty());
    EXPECT_EQ(chart.yTicks.back().label, "0,5");
    for (const Point& p : chart.curve) EXPECT_DOUBLE_EQ(p.y, chart.plot.top);
    // The outline runs from the axis at x = 0.5 up the curve to the axis at
    // x = 1.5.
    const auto xOf = [&](double x) {
        return chart.plot.left + chart.plot.width * x / static_cast<double>(chart.shownTo);
    };
    ASSERT_GE(chart.shadedOutline.size(), 4u);
    EXPECT_NEAR(chart.shadedOutline.front().x, xOf(0.5), 1e-9);
    EXPECT_NEAR(chart.shadedOutline.back().x, xOf(1.5), 1e-9);
    EXPECT_DOUBLE_EQ(chart.shadedOutline.front().y, chart.plot.top + chart.plot.height);
    for (std::size_t i = 1; i + 1 < chart.shadedOutline.size(); ++i) {
        EXPECT_GE(chart.shadedOutline[i].x, xOf(0.5) - 1e-9);
        EXPECT_LE(chart.shadedOutline[i].x, xOf(1.5) + 1e-9);
    }
}

// ---- SVG's own syntax ----

TEST(ChartSvg, CoordinatesWithAPointInEveryLocale)
{
    // Hundredths, trailing zeros dropped; what the SVG parser reads back.
    const struct {
        double value;
        const char* text;
    } rows[] = {{0, "0"},
                {12.5, "12.5"},
                {-3, "-3"},
                {0.07, "0.07"},
                {-0.004, "0"},
                {1234.567, "1234.57"},
                {-0.5, "-0.5"},
                // Held at the edge a viewer still draws.
                {1e300, "1000000000000"},
                {-1e300, "-1000000000000"}};
    SetDecimalSeparator(',');
    for (const auto& row : rows) EXPECT_EQ(SvgNumber(row.value), row.text) << row.value;
}

// A density whose whole mass sits at one x, as a normal distribution with a
// deviation far below the spacing of extended numbers near its mean.
class Spike : public ContinuousSource {
public:
    extended Lowest() const override { return -std::numeric_limits<extended>::infinity(); }
    extended Density(extended x) const override { return x == 0.7L ? 1e300L : 0; }
    extended Quantile(extended) const override { return 0.7L; }
    std::string DensityName() const override { return "Dichte φ(x)"; }
};

TEST(ChartCurve, OneXGetsRoomAroundIt)
{
    const Chart chart = ContinuousChart(Spike(), ChartRequest{});
    EXPECT_LT(chart.shownFrom, 0.7L);
    EXPECT_GT(chart.shownTo, 0.7L);
    for (const Point& p : chart.curve) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_GE(p.x, chart.plot.left - 1e-9);
        EXPECT_LE(p.x, chart.plot.left + chart.plot.width + 1e-9);
    }
}

// A density on [7E-4932, 8E-4932]: its ends are normal numbers, but no
// multiple of a step of at least the smallest normal one, 3.36E-4932 (so
// 5E-4932), lies between them.
class Narrow : public ContinuousSource {
public:
    extended Lowest() const override { return 7e-4932L; }
    extended Density(extended) const override { return 1e4932L; }
    extended Quantile(extended q) const override { return 7e-4932L + q * 1e-4932L; }
    std::string DensityName() const override { return "Dichte f(x)"; }
};

TEST(ChartCurve, ARangeTooNarrowToDivideIsSaid)
{
    SetDecimalSeparator(',');
    ChartRequest request;
    request.title = "Schmal";
    const Chart chart = ContinuousChart(Narrow(), request);
    EXPECT_EQ(
        chart.message,
        "Kein Diagramm: Der Bereich von x ist zu schmal, um ihn mit Zahlen des Programms einzuteilen; die "
        "kleinste ist 3,3621E-4932.");
    EXPECT_TRUE(chart.curve.empty() && chart.xTicks.empty() && chart.yTicks.empty());
    // The title, then the message in lines that fit the 536 units of the
    // plot at about 7 a character: 76 at most.
    ASSERT_GE(chart.labels.size(), 3u);
    EXPECT_EQ(chart.labels[0].text, "Schmal");
    std::string joined;
    for (std::size_t i = 1; i < chart.labels.size(); ++i) {
        EXPECT_LE(chart.labels[i].text.size(), 76u + 2) << chart.labels[i].text;  // "ö" takes two bytes
        joined += (i == 1 ? "" : " ") + chart.labels[i].text;
    }
    EXPECT_EQ(joined, chart.message);
}

// A window many screens large asks for no larger a chart than 4096 units a
// side: the view stretches it.
TEST(ChartSize, AHugeRequestIsBounded)
{
    ChartRequest request;
    request.width = 30000;
    request.height = 30000;
    const Chart curve = ContinuousChart(test::HalfOnZeroToTwo(), request);
    EXPECT_EQ(curve.width, 4096);
    EXPECT_EQ(curve.height, 4096);
    EXPECT_LE(curve.curve.size(), 4096u / 2 + 3);
    const Chart bars = DiscreteChart(test::Uniform(100000), request);
    EXPECT_EQ(bars.width, 4096);
    EXPECT_LE(bars.bars.size(), 4096u);
    EXPECT_LE(bars.plot.left + bars.plot.width, 4096);
}

TEST(ChartSvg, TextEscapedForXml)
{
    EXPECT_EQ(XmlEscaped("P(a ≤ X) < 1 & \"q\" > 'p'"),
              "P(a ≤ X) &lt; 1 &amp; &quot;q&quot; &gt; &apos;p&apos;");
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Charts of the six distributions at the edges of what their fields accept:
// the largest and smallest parameters, and those where the curve's x or its
// height leave the range of a double or of extended. Every chart is drawn
// (its range stated where it is cut) or says in German why it is not; none
// throws, none has a text "NAN" or "INF", none puts a point outside itself.
//
// Where the range is expected, it comes from two constants worked out
// outside the program: the normal curve is shown from the 5 * 10^-7 to the
// 1 - 5 * 10^-7 quantile, z = 4.891638475714779 standard deviations either
// side of the mean (Python's statistics.NormalDist().inv_cdf), and the
// exponential one up to -ln(5 * 10^-7) / lambda = 14.508657738524219 /
// lambda (Python's math.log); the products with the parameters were done
// with Python's decimal at 40 digits and rounded to the six digits of the
// note by hand. The largest extended is (1 - 2^-64) 2^16384 =
// 1.18973149535723...E4932, the smallest normal one 2^-16382 =
// 3.36210314311209...E-4932.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/question_sources.h"
#include "chart/svg_writer.h"
#include "numbertext/decimal_separator.h"
#include "questions/questions.h"

using namespace kalmira;
using namespace kalmira::questions;

namespace {

constexpr extended kLargest = std::numeric_limits<extended>::max();
constexpr extended kSmallest = std::numeric_limits<extended>::denorm_min();
constexpr std::int32_t kLargestWhole = std::numeric_limits<std::int32_t>::max();

// The note of a curve shown from .. to.
std::string CurveNote(const std::string& from, const std::string& to)
{
    return "gezeigt: x von " + from + " bis " + to + "; außerhalb zusammen < 10⁻⁶";
}
std::string BarNote(const std::string& from, const std::string& to, const std::string& outside = "< 10⁻¹²")
{
    return "gezeigt: k von " + from + " bis " + to + "; außerhalb zusammen " + outside;
}
const std::string kBeyond = "Kein Diagramm: Die Verteilung reicht über x = ";
const std::string kLargestText = "1,18973E4932";

struct ExtremeRow {
    const char* name;
    Parameters parameters;
    Area area;
    std::string says;  // a label the chart must have (a note or the message); empty: only the checks
    bool drawn;        // false: the chart is a message
};

Area Interval(extended a, extended b)
{
    return {AreaKind::Interval, a, b, 0};
}
Area Upper(extended a)
{
    return {AreaKind::Upper, a, 0, 0};
}

const std::vector<ExtremeRow> kContinuous = {
    // Beyond a double, within extended: drawn.
    {"normal, sigma 10^308", Normal(0.7L, 1e308L), {}, CurveNote("-4,89164E308", "4,89164E308"), true},
    {"normal, mu 0, sigma 10^-309", Normal(0, 1e-309L), {}, CurveNote("-4,89164E-309", "4,89164E-309"), true},
    {"exponential, lambda 10^309", Exponential(1e309L), {}, CurveNote("0", "1,45087E-308"), true},
    {"exponential, lambda 10^-308", Exponential(1e-308L), {}, CurveNote("0", "1,45087E309"), true},
    {"exponential, lambda 10^4931", Exponential(1e4931L), {}, CurveNote("0", "1,45087E-4930"), true},
    // Density lambda at 0, in extended's top binade.
    {"exponential, the largest lambda", Exponential(kLargest), {}, CurveNote("0", "1,21949E-4931"), true},
    {"normal, sigma 10^4931", Normal(0, 1e4931L), {}, CurveNote("-4,89164E4931", "4,89164E4931"), true},
    // 1.2 z = 5.86996617...
    {"normal, sigma 1,2 10^4931", Normal(0, 1.2e4931L), {}, CurveNote("-5,86997E4931", "5,86997E4931"), true},
    {"normal, mu 0, sigma 10^-4932",
     Normal(0, 1e-4932L),
     {},
     CurveNote("-4,89164E-4932", "4,89164E-4932"),
     true},
    {"standard normal, P(X > largest)", Normal(0, 1), Upper(kLargest), CurveNote("-4,89164", kLargestText),
     true},
    // Beyond extended: a message.
    {"normal, the largest sigma",
     Normal(0, kLargest),
     {},
     kBeyond + "±" + kLargestText + " hinaus, die größte Zahl des Programms.",
     false},
    {"normal, the largest mu",
     Normal(kLargest, 1),
     {},
     kBeyond + kLargestText + " hinaus, die größte Zahl des Programms.",
     false},
    {"normal, the most negative mu",
     Normal(-kLargest, 1),
     {},
     kBeyond + "-" + kLargestText + " hinaus, die größte Zahl des Programms.",
     false},
    {"normal, mu -largest, sigma largest",
     Normal(-kLargest, kLargest),
     {},
     kBeyond + "±" + kLargestText + " hinaus, die größte Zahl des Programms.",
     false},
    {"exponential, the smallest lambda",
     Exponential(kSmallest),
     {},
     kBeyond + kLargestText + " hinaus, die größte Zahl des Programms.",
     false},
    {"exponential, lambda 10^-4931",
     Exponential(1e-4931L),
     {},
     kBeyond + kLargestText + " hinaus, die größte Zahl des Programms.",
     false},
    // 2 z = 9.78327695...
    {"normal, sigma 2 10^4931",
     Normal(0, 2e4931L),
     {},
     "Kein Diagramm: Der Bereich von x, -9,78328E4931 bis 9,78328E4931, ist breiter als die größte Zahl des "
     "Programms, 1,18973E4932.",
     false},
    {"standard normal, P(-largest <= X <= largest)", Normal(0, 1), Interval(-kLargest, kLargest),
     "Kein Diagramm: Der Bereich von x, -1,18973E4932 bis 1,18973E4932, ist breiter als die größte Zahl des "
     "Programms, 1,18973E4932.",
     false},
    // The peak 1 / (sigma sqrt(2 pi)) beyond the largest extended; the
    // curve itself in a little room around mu = 1.
    {"normal, mu 1, the smallest sigma",
     Normal(1, kSmallest),
     {},
     "Kein Diagramm: Die Dichte übersteigt die größte Zahl des Programms, 1,18973E4932.",
     false},
    // z sigma = 2.4E-4932 and 1.8E-4950, below the smallest normal number.
    {"normal, mu 0, sigma 5 10^-4933",
     Normal(0, 5e-4933L),
     {},
     "Kein Diagramm: Die Verteilung liegt näher bei 0 als die kleinste Zahl des Programms, 3,3621E-4932.",
     false},
    {"normal, mu 0, the smallest sigma",
     Normal(0, kSmallest),
     {},
     "Kein Diagramm: Die Verteilung liegt näher bei 0 als die kleinste Zahl des Programms, 3,3621E-4932.",
     false},
};

// The discrete groups' edges, each drawn. The ranges by hand: all mass at
// one k for p = 0, p = 1, mu = 0 and the geometric p = 1; p = 1 - 2^-64 puts
// n 2^-64 = 1.2E-10 (above 5 10^-13) on k = n - 1 and 6.7E-21 on n - 2; the
// geometric distribution with p = 10^-9 leaves (1 - 10^-9)^2147483647 =
// e^-2.147... = 0,117 beyond the largest k a field holds, and with the
// smallest p all but about 2147483647 p.
const std::vector<ExtremeRow> kDiscrete = {
    {"binomial, largest n, p 0,5", Binomial(kLargestWhole, 0.5L), {}, "", true},
    {"binomial, largest n, p 0", Binomial(kLargestWhole, 0), {}, BarNote("0", "0"), true},
    {"binomial, largest n, smallest p", Binomial(kLargestWhole, kSmallest), {}, BarNote("0", "0"), true},
    {"binomial, largest n, p 1", Binomial(kLargestWhole, 1), {}, BarNote("2147483647", "2147483647"), true},
    {"binomial, largest n, p 1 - 2^-64",
     Binomial(kLargestWhole, 1 - 0x1p-64L),
     {},
     BarNote("2147483646", "2147483647"),
     true},
    {"binomial, n 0", Binomial(0, 0.5L), Upper(0), "", true},
    {"hypergeometric, largest N, half of it",
     Hypergeometric(kLargestWhole / 2, kLargestWhole, kLargestWhole / 2),
     {},
     "",
     true},
    {"hypergeometric, all of the largest N",
     Hypergeometric(kLargestWhole, kLargestWhole, kLargestWhole),
     {},
     "",
     true},
    {"hypergeometric, N 0", Hypergeometric(0, 0, 0), {}, "", true},
    {"Poisson, the largest mu", Poisson(1e9L), Interval(0, kLargestWhole), "", true},
    {"Poisson, the largest mu, upper tail from 8", Poisson(1e9L), Upper(8), "", true},
    {"Poisson, mu 0", Poisson(0), {}, BarNote("0", "0"), true},
    {"Poisson, the smallest mu", Poisson(kSmallest), {}, BarNote("0", "0"), true},
    {"geometric, p 1", Geometric(1), {}, BarNote("1", "1"), true},
    {"geometric, p 10^-9", Geometric(1e-9L), Upper(1), BarNote("1", "2147483647", "0,117"), true},
    {"geometric, the smallest p", Geometric(kSmallest), {}, BarNote("2147483647", "2147483647", "1"), true},
};

std::vector<std::string> Texts(const Chart& chart)
{
    std::vector<std::string> texts;
    for (const Label& label : chart.labels) texts.push_back(label.text);
    for (const Tick& tick : chart.xTicks) texts.push_back(tick.label);
    for (const Tick& tick : chart.yTicks) texts.push_back(tick.label);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// How wide a tick label is drawn at the chart's 12 units, in the widths of
// Helvetica's font metrics, which Arial and Liberation Sans share (per 1000
// units of the size): digits 556, "," 278, "-" 333, "E" 667.
double LabelWidth(const std::string& label)
{
    double width = 0;
    for (const char c : label)
        width += (c == ',' ? 278 : c == '-' ? 333 : c == 'E' ? 667 : 556) * 12.0 / 1000;
    return width;
}

void ExpectInside(const Chart& chart, double x, double y, const char* what)
{
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << what;
    EXPECT_GE(x, -1e-9) << what;
    EXPECT_LE(x, chart.width + 1e-9) << what;
    EXPECT_GE(y, -1e-9) << what;
    EXPECT_LE(y, chart.height + 1e-9) << what;
}

void CheckChart(const ExtremeRow& row)
{
    SCOPED_TRACE(row.name);
    ChartRequest request;
    request.title = ChartTitle(row.parameters);
    request.area = row.area;
    Chart chart;
    try {
        chart = QuestionChart(row.parameters, request);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "threw: " << error.what();
        return;
    }

    // 1. No text the chart shows is a number that is none.
    const std::vector<std::string> texts = Texts(chart);
    for (const std::string& text : texts)
        for (const char* bad : {"NAN", "INF", "nan", "inf"})
            EXPECT_EQ(text.find(bad), std::string::npos) << text;
    const std::string svg = ChartSvg(chart);
    EXPECT_EQ(svg.find("NAN"), std::string::npos);
    EXPECT_EQ(svg.find("INF"), std::string::npos);

    // 2. Every point within the chart; ticks within the plot.
    const Box& plot = chart.plot;
    ExpectInside(chart, plot.left, plot.top, "plot");
    ExpectInside(chart, plot.left + plot.width, plot.top + plot.height, "plot");
    for (const Bar& bar : chart.bars) {
        ExpectInside(chart, bar.box.left, bar.box.top, "bar");
        ExpectInside(chart, bar.box.left + bar.box.width, bar.box.top + bar.box.height, "bar");
    }
    for (const Point& p : chart.curve) ExpectInside(chart, p.x, p.y, "curve");
    for (const Point& p : chart.shadedOutline) ExpectInside(chart, p.x, p.y, "asked area");
    for (const Tick& tick : chart.xTicks) {
        EXPECT_GE(tick.position, plot.left - 1e-9) << tick.label;
        EXPECT_LE(tick.position, plot.left + plot.width + 1e-9) << tick.label;
        // Centred below its tick, the label is not cut off at an edge.
        EXPECT_GE(tick.position - LabelWidth(tick.label) / 2, 0) << tick.label;
        EXPECT_LE(tick.position + LabelWidth(tick.label) / 2, chart.width) << tick.label;
    }
    for (const Tick& tick : chart.yTicks) {
        EXPECT_GE(tick.position, plot.top - 1e-9) << tick.label;
        EXPECT_LE(tick.position, plot.top + plot.height + 1e-9) << tick.label;
    }
    for (const Label& label : chart.labels) ExpectInside(chart, label.at.x, label.at.y, label.text.c_str());

    // 3. Drawn, with its axes and the range it shows; or a message, whose
    // lines are the labels below the title.
    if (row.drawn) {
        EXPECT_EQ(chart.message, "");
        EXPECT_TRUE(!chart.bars.empty() || !chart.curve.empty());
        EXPECT_FALSE(chart.xTicks.empty());
        EXPECT_FALSE(chart.yTicks.empty());
        EXPECT_TRUE(std::isfinite(chart.shownFrom) && std::isfinite(chart.shownTo));
        if (!row.says.empty()) {
            EXPECT_TRUE(Has(texts, row.says)) << row.says;
        }
    } else {
        EXPECT_EQ(chart.message, row.says);
        EXPECT_TRUE(chart.bars.empty() && chart.curve.empty() && chart.shadedOutline.empty());
        EXPECT_TRUE(chart.xTicks.empty() && chart.yTicks.empty());
        std::string lines;
        for (std::size_t i = 1; i < chart.labels.size(); ++i)
            lines += (lines.empty() ? "" : " ") + chart.labels[i].text;
        EXPECT_EQ(lines, row.says);
        EXPECT_EQ(chart.labels.front().text, request.title);
    }
}

TEST(ChartExtremes, CurvesAtTheEdgesOfTheNumbers)
{
    SetDecimalSeparator(',');
    for (const ExtremeRow& row : kContinuous) CheckChart(row);
}

TEST(ChartExtremes, BarsAtTheLargestAndSmallestParameters)
{
    SetDecimalSeparator(',');
    for (const ExtremeRow& row : kDiscrete) CheckChart(row);
}

// A Poisson distribution with a mean of 10^9 has its mass within about 7.13
// standard deviations (sqrt(10^9) = 31623) of the mean, where the tails
// beyond hold 5 * 10^-13 each (the normal tail, by hand): about 451000
// values, within 10^6 of the mean. An upper tail asked from k = 8 shades
// all of them but does not stretch the axis to 8, which left the bars one
// line wide at its right end; 451000 values over 536 bars (the plot's width
// 640 - 80 - 24) take 1000 a bar (841 rounded up to 1, 2, 5 * 10^n).
TEST(ChartExtremes, AFarAskedEndLeavesTheBarsWhereTheMassIs)
{
    SetDecimalSeparator(',');
    ChartRequest request;
    request.area = Upper(8);
    const Chart chart = QuestionChart(Poisson(1e9L), request);
    EXPECT_GE(chart.shownFrom, 999000000);
    EXPECT_LE(chart.shownFrom, 1000000000);
    EXPECT_GE(chart.shownTo, 1000000000);
    EXPECT_LE(chart.shownTo, 1001000000);
    EXPECT_EQ(chart.valuesPerBar, 1000);
    ASSERT_FALSE(chart.bars.empty());
    for (const Bar& bar : chart.bars) EXPECT_EQ(bar.shaded, bar.probability) << bar.first;
    // At least three ticks, 100000 apart, between the ends.
    EXPECT_GE(chart.xTicks.size(), 3u);
}

// The table's range where none is typed: the chart's, at about 20 round
// steps (the ranges as above; 9.78E308 / 20 = 4.89E307 takes the step 5E307,
// which puts 4.89E308 between 9 and 10 steps), every k where they are few,
// and a German refusal where the chart shows nothing. Steps below the
// smallest normal number would be written "0": 4.9E-4933 takes 5E-4932.
TEST(ChartExtremes, TableRangesOfExtremeParameters)
{
    SetDecimalSeparator(',');
    const struct {
        const char* name;
        Parameters parameters;
        std::vector<std::string> range;
    } rows[] = {
        {"normal, sigma 10^308", Normal(0.7L, 1e308L), {"-4,5E308", "4,5E308", "5E307"}},
        {"exponential, lambda 10^309", Exponential(1e309L), {"0", "1,4E-308", "1E-309"}},
        {"exponential, lambda 10^-308", Exponential(1e-308L), {"0", "1,4E309", "1E308"}},
        {"normal, mu 0, sigma 10^-4932", Normal(0, 1e-4932L), {"0", "0", "5E-4932"}},
        {"binomial, largest n, p 1", Binomial(kLargestWhole, 1), {"2147483647", "2147483647", "1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TableRangeOf(row.parameters), row.range);
    }
    for (const Parameters& unshown : {Normal(0, kLargest), Exponential(kSmallest)}) {
        try {
            TableRangeOf(unshown);
            ADD_FAILURE() << "a range for a chart that shows none";
        } catch (const QuestionError& refusal) {
            EXPECT_STREQ(
                refusal.what(),
                "Die Tabelle hat f\xFCr diese Parameter keinen voreingestellten Bereich; bitte von, bis "
                "und Schrittweite eingeben");
        }
    }
}

}  // namespace

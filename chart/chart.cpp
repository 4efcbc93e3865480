// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/axis_ticks.h"
#include "common/run_control.h"
#include "encoding/codepage.h"
#include "numbertext/number_texts.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Room around the plot for tick labels, axis names, the title, the answer
// and the notes; a line of text is 16 units high.
constexpr double kLine = 16;
constexpr double kLeftMargin = 80;
constexpr double kRightMargin = 24;
// Ticks on the horizontal axis at least this far apart, labels being wider
// than they are high.
constexpr double kTickSpacingX = 70;
constexpr double kTickSpacingY = 40;

// The narrowest range of x a curve is drawn over, relative to the size of
// its ends: ticks and the curve's points need numbers between them.
constexpr extended kNarrowestCurveSpan = 1e-12L;

// The chart's texts are UTF-8; a number text is Windows-1252, its
// separator any character of that code page.
std::string WholeText(std::int64_t k)
{
    return Utf8FromCp1252(ReellAlsText(static_cast<extended>(k), 18, 0));
}
std::string RealText(extended x)
{
    return Utf8FromCp1252(ReellAlsText(x, 6, 0));
}

// The plot box once the number of lines above and below it is known.
Box PlotBox(const ChartRequest& request, int linesAbove, int notes)
{
    const double top = kLine * (linesAbove + 1);
    // Tick labels, the axis name, then one line per note.
    const double bottom = kLine * (3.5 + notes);
    return {kLeftMargin, top, std::max(1.0, request.width - kLeftMargin - kRightMargin),
            std::max(1.0, request.height - top - bottom)};
}

// The vertical axis from 0 to the first tick at or above the highest value.
struct VerticalScale {
    extended top;
    std::vector<Tick> ticks;
};

// No ticks for a highest value beyond the numbers.
VerticalScale VerticalAxis(extended highest, const Box& plot)
{
    if (!(highest > 0)) highest = 1;
    const int most = std::max(2, static_cast<int>(plot.height / kTickSpacingY) + 1);
    AxisTicks ticks = TicksOf(0, highest, most);
    if (ticks.values.empty()) return {highest, {}};
    const extended step = StepValue(ticks.step);
    if (ticks.values.back() < highest) {
        const extended above =
            StepValue(ticks.step, static_cast<std::int64_t>(std::llround(ticks.values.back() / step)) + 1);
        // A round number above the largest one there is: the axis ends at
        // the highest value, without a tick.
        if (std::isfinite(above)) ticks.values.push_back(above);
    }
    VerticalScale scale{std::max(ticks.values.back(), highest), {}};
    for (const extended value : ticks.values)
        scale.ticks.push_back(
            {value, plot.top + plot.height * static_cast<double>(1 - value / scale.top), TickLabel(value)});
    return scale;
}

double YOf(extended value, const VerticalScale& scale, const Box& plot)
{
    return plot.top + plot.height * static_cast<double>(1 - value / scale.top);
}

// The title and the answer above the plot.
void AddHeading(Chart& chart, const ChartRequest& request)
{
    double line = kLine;
    if (!request.title.empty()) {
        chart.labels.push_back({{chart.width / 2, line}, request.title, Anchor::Middle});
        line += kLine;
    }
    if (!request.areaText.empty())
        chart.labels.push_back({{chart.width / 2, line}, request.areaText, Anchor::Middle});
}

// The labels every drawn chart has: the heading, the axis names, the notes
// below.
void AddLabels(Chart& chart, const ChartRequest& request, const std::string& xName, const std::string& yName,
               const std::vector<std::string>& notes)
{
    const Box& plot = chart.plot;
    AddHeading(chart, request);
    const double belowAxis = plot.top + plot.height;
    chart.labels.push_back({{plot.left + plot.width, belowAxis + 2.4 * kLine}, xName, Anchor::End});
    chart.labels.push_back({{kLine, plot.top}, yName, Anchor::End, true});
    for (std::size_t i = 0; i < notes.size(); ++i)
        chart.labels.push_back(
            {{plot.left, belowAxis + kLine * (3.4 + static_cast<double>(i))}, notes[i], Anchor::Start});
}

int LinesAbove(const ChartRequest& request)
{
    return (request.title.empty() ? 0 : 1) + (request.areaText.empty() ? 0 : 1);
}

// The request with its size within the largest a chart is made for.
ChartRequest Bounded(const ChartRequest& request)
{
    ChartRequest bounded = request;
    bounded.width = std::min(request.width, kLargestChartSide);
    bounded.height = std::min(request.height, kLargestChartSide);
    return bounded;
}

// Texts are 12 units high; a character is about 7 units wide.
constexpr double kCharacterWidth = 7;

std::size_t Characters(const std::string& utf8)
{
    // Counted by their lead bytes.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A tick on the horizontal axis, unless its label, centred below it, would
// run past the chart's edge and be cut off there (a long number near the
// right end of the axis).
void AddXTick(Chart& chart, extended value, double position)
{
    std::string label = TickLabel(value);
    const double half = kCharacterWidth * static_cast<double>(Characters(label)) / 2;
    if (position - half < 0 || position + half > chart.width) return;
    chart.xTicks.push_back({value, position, std::move(label)});
}

// A chart's message, broken at blanks into lines that fit the plot's width.
std::vector<std::string> MessageLines(const std::string& message, double width)
{
    const auto most = static_cast<std::size_t>(std::max(20.0, width / kCharacterWidth));
    std::vector<std::string> lines{""};
    std::size_t length = 0;  // of the last line, in characters (UTF-8 lead bytes)
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        const std::string word = message.substr(start, end - start);
        const std::size_t characters = Characters(word);
        if (length > 0 && length + 1 + characters > most) {
            lines.emplace_back();
            length = 0;
        }
        if (length > 0) {
            lines.back() += ' ';
            ++length;
        }
        lines.back() += word;
        length += characters;
        start = end + 1;
    }
    return lines;
}

// The chart without a curve: its title and answer, the empty plot, and the
// message why, in the middle of it.
Chart Unshown(Chart chart, const ChartRequest& request, const std::string& message)
{
    chart.bars.clear();
    chart.curve.clear();
    chart.shadedOutline.clear();
    chart.xTicks.clear();
    chart.yTicks.clear();
    chart.labels.clear();
    chart.message = message;
    chart.shownFrom = 0;
    chart.shownTo = 0;
    chart.plot = PlotBox(request, LinesAbove(request), 0);
    AddHeading(chart, request);
    const std::vector<std::string> lines = MessageLines(message, chart.plot.width);
    const double first =
        chart.plot.top + chart.plot.height / 2 - kLine * static_cast<double>(lines.size() - 1) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i)
        chart.labels.push_back(
            {{chart.plot.left + chart.plot.width / 2, first + kLine * static_cast<double>(i)},
             lines[i],
             Anchor::Middle});
    return chart;
}

// The largest number the program computes with, as its texts write it.
std::string LargestText()
{
    return RealText(std::numeric_limits<extended>::max());
}

// The smallest number the texts write other than as "0".
std::string SmallestText()
{
    return RealText(std::numeric_limits<extended>::min());
}

// The asked values of k, empty (first > last) when nothing is asked.
struct KRange {
    std::int64_t first, last;
};

// The asked values of k as one or two ranges: a test's two tails, else the
// one range of the question (the second empty).
struct AskedRanges {
    KRange first, second;
};

KRange AskedKs(const DiscreteSource& source, const Area& area);

AskedRanges AskedRangesOf(const DiscreteSource& source, const Area& area)
{
    if (area.kind != AreaKind::Tails) return {AskedKs(source, area), {1, 0}};
    constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max() / 4;
    const auto whole = [&](extended x) {
        return static_cast<std::int64_t>(std::clamp<extended>(x, -static_cast<extended>(kBig), kBig));
    };
    return {{source.Lowest(), whole(std::floor(area.a))}, {whole(std::ceil(area.b)), source.Highest()}};
}

// P(X in range), for the part of a bar inside an asked range: all of the
// bar, none, or the sum over the overlap.
extended ShadedPart(const DiscreteSource& source, const Bar& bar, const KRange& asked)
{
    const std::int64_t inFirst = std::max(bar.first, asked.first);
    const std::int64_t inLast = std::min(bar.last, asked.last);
    if (inFirst > inLast) return 0;
    if (inFirst == bar.first && inLast == bar.last) return bar.probability;
    return source.Between(inFirst, inLast);
}

KRange AskedKs(const DiscreteSource& source, const Area& area)
{
    constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max() / 4;
    const auto whole = [&](extended x) {
        return static_cast<std::int64_t>(std::clamp<extended>(x, -static_cast<extended>(kBig), kBig));
    };
    switch (area.kind) {
        case AreaKind::Interval:
            return {whole(std::ceil(area.a)), whole(std::floor(area.b))};
        case AreaKind::Upper:
            return {whole(std::ceil(area.a)), source.Highest()};
        case AreaKind::Quantile:
            return {source.Lowest(), source.Quantile(area.q)};
        case AreaKind::Tails:
        case AreaKind::None:
            break;
    }
    return {1, 0};
}

}  // namespace

Chart DiscreteChart(const DiscreteSource& source, const ChartRequest& given)
{
    const ChartRequest request = Bounded(given);
    Chart chart{request.width, request.height, {}, {}, {}, {}, {}, {}, {}, 0, 0, false, 1, {}};
    const std::int64_t lowest = source.Lowest();
    const std::int64_t highest = source.Highest();

    // 1. The values shown: all but a negligible probability, half of it on
    // each side, and the ends of the asked range where they lie beyond.
    std::int64_t from = std::max(lowest, source.Quantile(kNegligibleBars / 2));
    std::int64_t to = std::min(highest, source.Quantile(1 - kNegligibleBars / 2));
    // Only the ends a question names count: a quantile's area starts at the
    // lowest k and an upper tail ends at the highest, which must not undo
    // the clipping. An end widens the range by at most the width of the
    // values that hold the probability, so that these keep a third of the
    // plot at least: an upper tail from k = 8 of a Poisson distribution with
    // a mean of 10^9 would otherwise squeeze all its bars into one line at
    // the right. The shaded bars and the answer above the chart still say
    // what was asked.
    const AskedRanges asked = AskedRangesOf(source, request.area);
    std::vector<std::int64_t> named;
    if (request.area.kind == AreaKind::Tails) {
        // A tail's inner end, where it lies in the support: the region's
        // boundary.
        if (asked.first.first <= asked.first.last) named.push_back(asked.first.last);
        if (asked.second.first <= asked.second.last) named.push_back(asked.second.first);
    } else if (asked.first.first <= asked.first.last) {
        if (request.area.kind != AreaKind::Quantile) named.push_back(asked.first.first);
        if (request.area.kind != AreaKind::Upper) named.push_back(asked.first.last);
    }
    const std::int64_t massFrom = from, massTo = to;
    const std::int64_t widest = massTo - massFrom + 1;
    for (const std::int64_t end : named) {
        const std::int64_t inside = std::clamp(end, lowest, highest);
        if (inside < massFrom && massFrom - inside <= widest) from = std::min(from, inside);
        if (inside > massTo && inside - massTo <= widest) to = std::max(to, inside);
    }
    chart.shownFrom = static_cast<extended>(from);
    chart.shownTo = static_cast<extended>(to);

    // 2. How many neighbouring k a bar holds: the plot's width (which the
    // notes below it do not change) has room for so many bars.
    const std::int64_t count = to - from + 1;
    const double plotWidth = PlotBox(request, 0, 0).width;
    const auto mostBars = std::max<std::int64_t>(1, static_cast<std::int64_t>(plotWidth / kNarrowestBar));
    if (count > mostBars) {
        const RoundStep step =
            RoundStepAtLeast(static_cast<extended>(count) / static_cast<extended>(mostBars));
        chart.valuesPerBar = static_cast<std::int64_t>(StepValue(step.exponent < 0 ? RoundStep{1, 0} : step));
    }

    // 3. The bars: groups of valuesPerBar neighbouring k that start at
    // multiples of it, so that the bars' ends are round numbers; the first
    // and last are cut to the values shown.
    const std::int64_t g = chart.valuesPerBar;
    const std::int64_t firstStart = (from >= 0 ? from / g : -((-from + g - 1) / g)) * g;
    extended tallest = 0;
    extended shownProbability = 0;
    for (std::int64_t start = firstStart; start <= to; start += g) {
        PollCancel();
        Bar bar{};
        bar.first = std::max(start, from);
        bar.last = std::min(start + g - 1, to);
        bar.probability = source.Between(bar.first, bar.last);
        bar.shaded = ShadedPart(source, bar, asked.first) + ShadedPart(source, bar, asked.second);
        tallest = std::max(tallest, bar.probability);
        shownProbability += bar.probability;
        chart.bars.push_back(bar);
    }

    // 4. The notes, which take room below the plot. What lies outside is
    // negligible where the tails were cut by the quantiles; where the
    // largest k a field holds cut it (a geometric distribution with a tiny
    // p), it may not be, and the note says how much it is.
    const extended outside = 1 - shownProbability;
    chart.clipped = from > lowest || to < highest || outside >= kNegligibleBars;
    std::vector<std::string> notes;
    if (chart.clipped)
        notes.push_back("gezeigt: k von " + WholeText(from) + " bis " + WholeText(to) +
                        "; außerhalb zusammen " +
                        (outside < kNegligibleBars ? std::string("< 10⁻¹²")
                                                   : Utf8FromCp1252(ReellAlsText(outside, 3, 0))));
    if (g > 1) notes.push_back("je " + WholeText(g) + " Werte von k zu einem Balken zusammengefasst");
    const Box plot = PlotBox(request, LinesAbove(request), static_cast<int>(notes.size()));
    chart.plot = plot;

    // 5. The vertical axis, then the bars' boxes: a bar spans its values
    // from first - 1/2 to last + 1/2, less a gap where bars are wide enough
    // to show one.
    const VerticalScale scale = VerticalAxis(tallest, plot);
    chart.yTicks = scale.ticks;
    const double perValue = plot.width / static_cast<double>(count);
    const auto xOf = [&](extended k) {
        return plot.left + perValue * static_cast<double>(k - (from - 0.5L));
    };
    for (Bar& bar : chart.bars) {
        const double left = xOf(static_cast<extended>(bar.first) - 0.5L);
        const double right = xOf(static_cast<extended>(bar.last) + 0.5L);
        const double gap = right - left >= 4 ? (right - left) * 0.15 : 0;
        const double top = YOf(bar.probability, scale, plot);
        const double bottom = plot.top + plot.height;
        bar.box = {left + gap / 2, top, right - left - gap, bottom - top};
        const double shadedTop = YOf(bar.shaded, scale, plot);
        bar.shadedBox = {bar.box.left, shadedTop, bar.box.width, bar.shaded > 0 ? bottom - shadedTop : 0};
    }

    // 6. Ticks on k, whole numbers only.
    const int mostX = std::max(2, static_cast<int>(plot.width / kTickSpacingX) + 1);
    for (const extended k :
         TicksOf(static_cast<extended>(from), static_cast<extended>(to), mostX, true).values)
        AddXTick(chart, k, xOf(k));

    // 7. Names and notes.
    AddLabels(chart, request, "k", g > 1 ? "P(X = k), je Balken summiert" : "P(X = k)", notes);
    return chart;
}

Chart ContinuousChart(const ContinuousSource& source, const ChartRequest& given)
{
    const ChartRequest request = Bounded(given);
    Chart chart{request.width, request.height, {}, {}, {}, {}, {}, {}, {}, 0, 0, true, 1, {}};
    const extended lowest = source.Lowest();
    constexpr extended kInfinity = std::numeric_limits<extended>::infinity();

    // 1. The asked range of x.
    extended askedFrom = kInfinity, askedTo = -kInfinity;
    switch (request.area.kind) {
        case AreaKind::Interval:
            askedFrom = request.area.a;
            askedTo = request.area.b;
            break;
        case AreaKind::Upper:
            askedFrom = request.area.a;
            askedTo = kInfinity;
            break;
        case AreaKind::Quantile:
            askedFrom = -kInfinity;
            askedTo = source.Quantile(request.area.q);
            break;
        case AreaKind::Tails:  // a discrete test's region: nothing to shade on a curve
        case AreaKind::None:
            break;
    }

    // 2. The x shown: from the lower end of the support where there is one,
    // else from the negligible tail, to the upper negligible tail; and the
    // asked range's finite ends.
    extended from = std::isfinite(lowest) ? lowest : source.Quantile(kNegligibleCurve / 2);
    extended to = source.Quantile(1 - kNegligibleCurve / 2);
    for (const extended end : {askedFrom, askedTo})
        if (std::isfinite(end) && askedFrom <= askedTo) {
            from = std::min(from, std::max(end, lowest));
            to = std::max(to, end);
        }
    // A deviation far below the spacing of numbers near the mean leaves a
    // single x, or a few neighbours, too close to put ticks between: a
    // little room around them shows the spike there.
    if (std::isfinite(from) && std::isfinite(to)) {
        const extended magnitude = std::max(std::fabs(from), std::fabs(to));
        if (!(to - from > magnitude * kNarrowestCurveSpan)) {
            const extended room = (magnitude != 0 ? magnitude : 1) * 1e-6L;
            const extended middle = from / 2 + to / 2;
            from = middle - room;
            to = middle + room;
        }
    }
    chart.shownFrom = from;
    chart.shownTo = to;
    // What lies beyond the largest number, or spans more than it, is not
    // drawn: the chart says so. The overflows that found it leave no fault
    // behind for the texts, which check every step.
    const bool spanned = std::isfinite(to - from);
    ClearFaultFlags();
    if (!std::isfinite(from) || !std::isfinite(to)) {
        const std::string side = std::isfinite(to) ? "-" : std::isfinite(from) ? "" : "±";
        return Unshown(chart, request,
                       "Kein Diagramm: Die Verteilung reicht über x = " + side + LargestText() +
                           " hinaus, die größte Zahl des Programms.");
    }
    if (!spanned)
        return Unshown(chart, request,
                       "Kein Diagramm: Der Bereich von x, " + RealText(from) + " bis " + RealText(to) +
                           ", ist breiter als die größte Zahl des Programms, " + LargestText() + ".");
    // Nor is a range whose ends the texts would write as "0".
    const auto unwritten = [](extended x) {
        return x != 0 && std::fabs(x) < std::numeric_limits<extended>::min();
    };
    if (unwritten(from) || unwritten(to))
        return Unshown(
            chart, request,
            "Kein Diagramm: Die Verteilung liegt näher bei 0 als die kleinste Zahl des Programms, " +
                SmallestText() + ".");
    const std::vector<std::string> notes{"gezeigt: x von " + RealText(from) + " bis " + RealText(to) +
                                         "; außerhalb zusammen < 10⁻⁶"};
    const Box plot = PlotBox(request, LinesAbove(request), static_cast<int>(notes.size()));
    chart.plot = plot;

    // 3. The density at one x every two units, and at the asked ends.
    const int steps = std::max(2, static_cast<int>(plot.width / 2));
    std::vector<extended> xs;
    for (int i = 0; i <= steps; ++i)
        // The fraction first: the span times i may lie beyond the numbers.
        xs.push_back(from + (to - from) * (static_cast<extended>(i) / static_cast<extended>(steps)));
    for (const extended end : {askedFrom, askedTo})
        if (std::isfinite(end) && end > from && end < to) xs.push_back(end);
    std::sort(xs.begin(), xs.end());
    std::vector<extended> densities;
    extended tallest = 0;
    for (const extended x : xs) {
        PollCancel();
        densities.push_back(source.Density(x));
        tallest = std::max(tallest, densities.back());
    }

    if (!std::isfinite(tallest))
        return Unshown(
            chart, request,
            "Kein Diagramm: Die Dichte übersteigt die größte Zahl des Programms, " + LargestText() + ".");

    // 4. The axes and the curve.
    const VerticalScale scale = VerticalAxis(tallest, plot);
    chart.yTicks = scale.ticks;
    const int mostX = std::max(2, static_cast<int>(plot.width / kTickSpacingX) + 1);
    const AxisTicks xTicks = TicksOf(from, to, mostX);
    if (xTicks.values.empty())
        return Unshown(chart, request,
                       "Kein Diagramm: Der Bereich von x ist zu schmal, um ihn mit Zahlen des Programms "
                       "einzuteilen; die kleinste ist " +
                           SmallestText() + ".");
    const auto xOf = [&](extended x) {
        return plot.left + plot.width * static_cast<double>((x - from) / (to - from));
    };
    for (std::size_t i = 0; i < xs.size(); ++i)
        chart.curve.push_back({xOf(xs[i]), YOf(densities[i], scale, plot)});
    for (const extended x : xTicks.values) AddXTick(chart, x, xOf(x));

    // 5. The asked area: down from the curve between its ends (within the
    // shown x) to the axis.
    const extended left = std::max(askedFrom, from);
    const extended right = std::min(askedTo, to);
    if (left < right) {
        const double baseline = plot.top + plot.height;
        chart.shadedOutline.push_back({xOf(left), baseline});
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (xs[i] >= left && xs[i] <= right) chart.shadedOutline.push_back(chart.curve[i]);
        chart.shadedOutline.push_back({xOf(right), baseline});
    }

    // 6. Names and notes.
    AddLabels(chart, request, "x", source.DensityName(), notes);
    return chart;
}

}  // namespace kalmira

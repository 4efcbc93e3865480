// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart as data, without any toolkit: the bars of P(X = k) of a discrete
// distribution or the curve of a density, the asked area shaded, the axes
// with their ticks and labels, and notes on what the chart leaves out.
// Geometry is in the units of the width and height the front end asks for,
// x to the right and y downwards; the SVG writer and the window both draw
// exactly this.

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_source.h"
#include "x87/extended.h"

namespace kalmira {

// The area a question asks about: P(a <= X <= b), P(X >= a) (discrete) or
// P(X > a) (continuous), or everything up to the q-quantile; or, for a
// test's rejection region, both tails X <= a and X >= b (discrete only; a
// tail beyond the support is empty).
enum class AreaKind { None, Interval, Upper, Quantile, Tails };
struct Area {
    AreaKind kind = AreaKind::None;
    extended a = 0;
    extended b = 0;
    extended q = 0;
};

struct ChartRequest {
    double width = 640;
    double height = 400;
    std::string title;     // UTF-8, above the plot
    std::string areaText;  // UTF-8, the answer shown for the shaded area
    Area area;
};

struct Point {
    double x, y;
};
struct Box {
    double left, top, width, height;
};

// One bar: the probability of k = first .. last (one k unless neighbours
// are put together), and the part of it inside the asked area.
struct Bar {
    std::int64_t first, last;
    extended probability;
    extended shaded;
    Box box;
    Box shadedBox;  // the lower part of box in proportion; empty if shaded is 0
};

struct Tick {
    extended value;
    double position;  // x for the horizontal axis, y for the vertical one
    std::string label;
};

enum class Anchor { Start, Middle, End };
struct Label {
    Point at;  // the text's baseline point at the anchor
    std::string text;
    Anchor anchor;
    bool vertical = false;  // turned a quarter to the left about `at`
};

struct Chart {
    double width, height;
    Box plot;
    std::vector<Bar> bars;             // discrete
    std::vector<Point> curve;          // continuous: the density, left to right
    std::vector<Point> shadedOutline;  // continuous: a closed outline of the asked area
    std::vector<Tick> xTicks, yTicks;
    std::vector<Label> labels;  // title, axis names, the answer, the notes
    // What is shown: k (or x) from .. to, and whether values outside carry
    // probability (less than `negligible` together).
    extended shownFrom, shownTo;
    bool clipped = false;
    std::int64_t valuesPerBar = 1;
    // Why no curve is drawn, in German, where what it would show lies beyond
    // the numbers the program computes with; empty for a drawn chart. Its
    // lines are among the labels, in the middle of the empty plot.
    std::string message;
};

// The tail mass a chart may leave out, together: for bars a probability no
// table shows, for a curve one no eye sees.
inline constexpr extended kNegligibleBars = 1e-12L;
inline constexpr extended kNegligibleCurve = 1e-6L;

// The narrowest a bar may be, in the chart's units (a pixel on screen);
// more values than that put neighbouring k together.
inline constexpr double kNarrowestBar = 1;

// The largest width and height a chart is made for: a view larger than
// that draws it stretched, so a huge window asks no more work of it.
inline constexpr double kLargestChartSide = 4096;

Chart DiscreteChart(const DiscreteSource& source, const ChartRequest& request);
Chart ContinuousChart(const ContinuousSource& source, const ChartRequest& request);

}  // namespace kalmira

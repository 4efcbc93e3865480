// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/svg_writer.h"

#include <cmath>
#include <cstdint>

namespace kalmira {

namespace {

// The chart's colours: bars grey-blue, the asked part a stronger blue.
constexpr std::string_view kBarColour = "#b8c7d9";
constexpr std::string_view kShadedColour = "#2f6db5";
constexpr std::string_view kCurveColour = "#1d3f6e";
constexpr std::string_view kAxisColour = "#000000";

std::string Attribute(std::string_view name, double value)
{
    return std::string(" ") + std::string(name) + "=\"" + SvgNumber(value) + "\"";
}

std::string Rect(const Box& box, std::string_view fill, std::string_view cls)
{
    return "<rect class=\"" + std::string(cls) + "\"" + Attribute("x", box.left) + Attribute("y", box.top) +
           Attribute("width", box.width) + Attribute("height", box.height) + " fill=\"" + std::string(fill) +
           "\"/>\n";
}

std::string Line(double x1, double y1, double x2, double y2)
{
    return "<line" + Attribute("x1", x1) + Attribute("y1", y1) + Attribute("x2", x2) + Attribute("y2", y2) +
           " stroke=\"" + std::string(kAxisColour) + "\"/>\n";
}

std::string PathOf(const std::vector<Point>& points, bool closed)
{
    std::string d;
    for (std::size_t i = 0; i < points.size(); ++i)
        d += (i == 0 ? "M" : " L") + SvgNumber(points[i].x) + " " + SvgNumber(points[i].y);
    if (closed) d += " Z";
    return d;
}

std::string Text(const Point& at, std::string_view text, Anchor anchor, bool vertical, std::string_view cls)
{
    const char* anchorName = anchor == Anchor::Start ? "start" : anchor == Anchor::Middle ? "middle" : "end";
    std::string element = "<text class=\"" + std::string(cls) + "\"" + Attribute("x", at.x) +
                          Attribute("y", at.y) + " text-anchor=\"" + anchorName + "\"";
    if (vertical) element += " transform=\"rotate(-90 " + SvgNumber(at.x) + " " + SvgNumber(at.y) + ")\"";
    return element + ">" + XmlEscaped(text) + "</text>\n";
}

}  // namespace

std::string SvgNumber(double value)
{
    // Far outside any picture (or no number at all, which a chart never
    // gives): held at the edge of what a viewer draws.
    if (!(value > -1e12)) value = -1e12;
    if (!(value < 1e12)) value = 1e12;
    // Hundredths as a whole number, then its digits with a point put in.
    const std::int64_t hundredths = std::llround(value * 100);
    const bool negative = hundredths < 0;
    std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-hundredths) : static_cast<std::uint64_t>(hundredths);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    std::string whole = digits.substr(0, digits.size() - 2);
    std::string fraction = digits.substr(digits.size() - 2);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = negative ? "-" + whole : whole;
    if (!fraction.empty()) out += "." + fraction;
    return out == "-0" ? "0" : out;
}

std::string XmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ChartSvg(const Chart& chart)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\"" + Attribute("width", chart.width) +
           Attribute("height", chart.height) + " viewBox=\"0 0 " + SvgNumber(chart.width) + " " +
           SvgNumber(chart.height) +
           "\" font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"12\">\n";
    svg += Rect({0, 0, chart.width, chart.height}, "#ffffff", "background");

    // 1. Bars, each with its asked part over it.
    for (const Bar& bar : chart.bars) {
        svg += Rect(bar.box, kBarColour, "bar");
        if (bar.shaded > 0) svg += Rect(bar.shadedBox, kShadedColour, "shaded");
    }
    // 2. The asked area under the curve, then the curve.
    if (!chart.shadedOutline.empty())
        svg += "<path class=\"shaded\" d=\"" + PathOf(chart.shadedOutline, true) + "\" fill=\"" +
               std::string(kShadedColour) + "\" fill-opacity=\"0.6\"/>\n";
    if (!chart.curve.empty())
        svg += "<path class=\"curve\" d=\"" + PathOf(chart.curve, false) + "\" fill=\"none\" stroke=\"" +
               std::string(kCurveColour) + "\" stroke-width=\"1.5\"/>\n";

    // 3. Axes with their ticks.
    const Box& plot = chart.plot;
    const double bottom = plot.top + plot.height;
    svg += Line(plot.left, bottom, plot.left + plot.width, bottom);
    svg += Line(plot.left, plot.top, plot.left, bottom);
    for (const Tick& tick : chart.xTicks) {
        svg += Line(tick.position, bottom, tick.position, bottom + 5);
        svg += Text({tick.position, bottom + 18}, tick.label, Anchor::Middle, false, "xtick");
    }
    for (const Tick& tick : chart.yTicks) {
        svg += Line(plot.left - 5, tick.position, plot.left, tick.position);
        svg += Text({plot.left - 8, tick.position + 4}, tick.label, Anchor::End, false, "ytick");
    }

    // 4. Title, answer, axis names and notes.
    for (const Label& label : chart.labels)
        svg += Text(label.at, label.text, label.anchor, label.vertical, "label");
    return svg + "</svg>\n";
}

}  // namespace kalmira

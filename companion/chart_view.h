// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart drawn with QPainter: the chart description made for the
// widget's size in pixels, drawn exactly as the SVG writer writes it.

#include <QWidget>
#include <functional>
#include <optional>

#include "chart/chart.h"

namespace kalmira {

class ChartView : public QWidget {
    Q_OBJECT

public:
    // Makes the chart for a width and height; called again when the size
    // changes. Empty: nothing to draw.
    using ChartMaker = std::function<std::optional<Chart>(double width, double height)>;
    explicit ChartView(QWidget* parent = nullptr);
    void SetMaker(ChartMaker maker);
    // The chart last drawn, for tests.
    const std::optional<Chart>& Current() const { return chart; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Remake();
    ChartMaker maker;
    std::optional<Chart> chart;
    bool stale = false;  // made for another size than the widget's
};

// Draws a chart on any paint device (the view, a picture for tests).
void DrawChart(QPainter& painter, const Chart& chart);

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart drawn with QPainter: the chart description made for the
// widget's size in pixels, drawn exactly as the SVG writer writes it. The
// chart is made elsewhere (off the window's thread: a large one takes
// seconds); until one for a new size comes, the last is drawn stretched.

#include <QWidget>
#include <optional>

#include "chart/chart.h"

namespace kalmira {

class ChartView : public QWidget {
    Q_OBJECT

public:
    explicit ChartView(QWidget* parent = nullptr);
    // The chart to draw; empty: nothing.
    void SetChart(std::optional<Chart> made);
    // Greys the chart while a new one is being made.
    void SetWorking(bool working);
    // The chart drawn, for tests.
    const std::optional<Chart>& Current() const { return chart; }

signals:
    // The view's size changed: a chart for it is wanted.
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<Chart> chart;
    bool working = false;
};

// Draws a chart on any paint device (the view, a picture for tests).
void DrawChart(QPainter& painter, const Chart& chart);

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion/chart_view.h"

#include <QPainter>
#include <QPainterPath>

namespace kalmira {

namespace {

// The colours of the SVG writer.
const QColor kBarColour(0xb8, 0xc7, 0xd9);
const QColor kShadedColour(0x2f, 0x6d, 0xb5);
const QColor kCurveColour(0x1d, 0x3f, 0x6e);

QRectF RectOf(const Box& box)
{
    return {box.left, box.top, box.width, box.height};
}

QString TextOf(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void DrawText(QPainter& painter, const Point& at, const QString& text, Anchor anchor, bool vertical)
{
    const double width = painter.fontMetrics().horizontalAdvance(text);
    const double shift = anchor == Anchor::Start ? 0 : anchor == Anchor::Middle ? width / 2 : width;
    painter.save();
    painter.translate(at.x, at.y);
    if (vertical) painter.rotate(-90);
    painter.drawText(QPointF(-shift, 0), text);
    painter.restore();
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(360, 240);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void ChartView::SetChart(std::optional<Chart> made)
{
    chart = std::move(made);
    update();
}

void ChartView::SetWorking(bool on)
{
    working = on;
    update();
}

// A window dragged larger gives many sizes in a row; each new one stops the
// chart being made for the one before.
void ChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit sizeChanged();
}

void ChartView::paintEvent(QPaintEvent*)
{
    if (!chart) return;
    QPainter painter(this);
    if (chart->width > 0 && chart->height > 0 && (chart->width != width() || chart->height != height()))
        painter.scale(width() / chart->width, height() / chart->height);
    DrawChart(painter, *chart);
    if (working) {
        painter.resetTransform();
        painter.fillRect(rect(), QColor(255, 255, 255, 160));
    }
}

void DrawChart(QPainter& painter, const Chart& chart)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // 1. Bars with their asked parts.
    for (const Bar& bar : chart.bars) {
        painter.fillRect(RectOf(bar.box), kBarColour);
        if (bar.shaded > 0) painter.fillRect(RectOf(bar.shadedBox), kShadedColour);
    }
    // 2. The asked area and the curve.
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!chart.shadedOutline.empty()) {
        QPainterPath area;
        area.moveTo(chart.shadedOutline.front().x, chart.shadedOutline.front().y);
        for (const Point& p : chart.shadedOutline) area.lineTo(p.x, p.y);
        area.closeSubpath();
        QColor fill = kShadedColour;
        fill.setAlphaF(0.6f);
        painter.fillPath(area, fill);
    }
    if (!chart.curve.empty()) {
        QPainterPath curve;
        curve.moveTo(chart.curve.front().x, chart.curve.front().y);
        for (const Point& p : chart.curve) curve.lineTo(p.x, p.y);
        painter.setPen(QPen(kCurveColour, 1.5));
        painter.drawPath(curve);
    }
    // 3. Axes, ticks and labels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    const Box& plot = chart.plot;
    const double bottom = plot.top + plot.height;
    painter.drawLine(QPointF(plot.left, bottom), QPointF(plot.left + plot.width, bottom));
    painter.drawLine(QPointF(plot.left, plot.top), QPointF(plot.left, bottom));
    for (const Tick& tick : chart.xTicks) {
        painter.drawLine(QPointF(tick.position, bottom), QPointF(tick.position, bottom + 5));
        DrawText(painter, {tick.position, bottom + 18}, TextOf(tick.label), Anchor::Middle, false);
    }
    for (const Tick& tick : chart.yTicks) {
        painter.drawLine(QPointF(plot.left - 5, tick.position), QPointF(plot.left, tick.position));
        DrawText(painter, {plot.left - 8, tick.position + 4}, TextOf(tick.label), Anchor::End, false);
    }
    for (const Label& label : chart.labels)
        DrawText(painter, label.at, TextOf(label.text), label.anchor, label.vertical);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/controls.h"

#include <QKeyEvent>
#include <QPainter>

namespace kalmira {

std::optional<bool> ArrowDirection(const QKeyEvent& event)
{
    switch (event.key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
            return false;
        default:
            return std::nullopt;
    }
}

TGroupBox::TGroupBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TGroupBox::SetCaption(const QString& text)
{
    caption = text;
    update();
}

void TGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    const int top = textHeight / 2 - 1;
    // The etched frame: a shadow line and a highlight line one pixel below
    // and to the right of it.
    const QRect outer(0, top, width() - 1, height() - top - 1);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(outer.adjusted(1, 1, 0, 0));
    if (caption.isEmpty()) return;
    // The caption on the box's own colour, breaking the frame line.
    const QRect text(8, 0, metrics.horizontalAdvance(caption), textHeight);
    painter.fillRect(text, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}

void TGroupBox::keyPressEvent(QKeyEvent* event)
{
    if (const auto forward = ArrowDirection(*event))
        emit arrowPressed(*forward);
    else
        QWidget::keyPressEvent(event);
}

TPanel::TPanel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Enter presses the button while it has the focus (Space does anyway).
    setAutoDefault(true);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    if (const auto forward = ArrowDirection(*event))
        emit arrowPressed(*forward);
    else
        QPushButton::keyPressEvent(event);
}

}  // namespace kalmira

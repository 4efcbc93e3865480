// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kinds of control the window is built from, each with the settings all
// controls of its kind share (TEdit and TForm have units of their own).

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>

namespace kalmira {

// Right and Down move forward, Left and Up back; other keys are no arrows.
std::optional<bool> ArrowDirection(const QKeyEvent& event);

// A group box: an etched frame whose top line runs at half the caption's
// text height less one pixel, broken by the caption drawn 8 pixels from the
// left on the box's colour. Never takes the focus by Tab or click. Children
// are placed relative to its top-left corner.
class TGroupBox : public QWidget {
    Q_OBJECT

public:
    explicit TGroupBox(QWidget* parent = nullptr);
    void SetCaption(const QString& text);
    QString Caption() const { return caption; }

signals:
    // Arrow keys while the box holds the focus (see TForm1::ArrowFromButton).
    void arrowPressed(bool forward);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString caption;
};

// A borderless panel used as a caption: text centred both ways on the
// container's colour. Never takes the focus.
class TPanel : public QLabel {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr);
};

// A label: one line from its top-left corner, painting its own background in
// its container's colour first. Never takes the focus; drawn beneath the
// container's fields and panels.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);
};

// A push button that Enter and Space press while it has the focus. Its arrow
// keys go to the form (see TForm1::ArrowFromButton).
class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);

signals:
    void arrowPressed(bool forward);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kalmira

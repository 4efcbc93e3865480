// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A top-level form whose focus moves give the field being left its OnExit
// before the new control gets the focus: Tab, Shift+Tab, Enter (SelectNext)
// and a mouse press on another control. If OnExit gives the focus back to the
// field, the move is abandoned: the target gets neither the focus nor the
// press, so a press on a button does not click it.
//
// Qt moves the focus on a mouse press before any widget or application
// event filter sees the press, and QLineEdit's focusOutEvent comes after the
// move. So presses are caught on the form's native window, before Qt
// dispatches them to a widget, and Tab moves in focusNextPrevChild.
//
// The controls live on a client area of fixed size inside a scroll area: when
// the window is smaller than its content, scroll bars appear and nothing moves
// or stretches. A menu bar, where the form has one, lies above that area and
// adds its height to the window's.

#include <QWidget>

#include "input/UZahlenEditfeldCheck.h"

class QMenuBar;
class QScrollArea;

namespace kalmira {

class TForm : public QWidget, public FocusWindow {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    // Where the controls go, and its size.
    QWidget* ClientArea() const { return client; }
    void SetClientSize(int width, int height);

    // The menu bar above the client area, in the desktop's own font and
    // colours; set before the window is placed, so that its height is added.
    void SetMenuBar(QMenuBar* bar);
    QMenuBar* MenuBar() const { return menuBar; }
    int MenuBarHeight() const;

    // Moves the focus to the next control in tab order, the field check
    // included, before returning (what Enter in a parameter field asks for).
    void SelectNext() override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Runs the exit check of the focused field, if it has one; false if the
    // focus must stay.
    bool MayLeaveFocusedField();
    // The control a press at this point would give the focus to, as Qt picks
    // it: the nearest enabled widget from there up that takes click focus.
    QWidget* ClickFocusTarget(const QPoint& position) const;

    QScrollArea* scroller;
    QWidget* client;
    QMenuBar* menuBar = nullptr;
    bool watchingWindow = false;
};

}  // namespace kalmira

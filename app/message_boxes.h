// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two boxes through which the program speaks: Meldung's plain box and the
// error box. Both are modal, captioned with the application title, and give
// the focus back to where it was when they close.

#include <QDialog>
#include <QString>

namespace kalmira {

// Meldung's box: no icon, the desktop's message-box font, the text
// word-wrapped within half the screen width with its line breaks kept, one
// "OK" button that is default and cancel, centred on the screen, fixed size.
class MeldungBox : public QDialog {
    Q_OBJECT

public:
    MeldungBox(const QString& title, const QString& text, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the box and returns when it is closed.
void ShowMeldungBox(const QString& title, const QString& text);

// The error box: stop icon, one OK button, the text as given.
void ShowStopBox(const QString& title, const QString& text);

// Routes Meldung and the error box of every event handler to these boxes.
void InstallMessageBoxes(const QString& title);

}  // namespace kalmira

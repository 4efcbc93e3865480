// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "common/meldung.h"
#include "run/run_life_cycle.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

// Tabs expanded to the next multiple of eight columns.
QString ExpandTabs(const QString& text)
{
    QString out;
    int column = 0;
    for (const QChar c : text) {
        if (c == '\t') {
            do {
                out += ' ';
                ++column;
            } while (column % 8 != 0);
        } else {
            out += c;
            column = c == '\n' ? 0 : column + 1;
        }
    }
    return out;
}

QRect ScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Shows the box until it is closed. A box of a run goes without modality
// (the run keeps the window from input itself, and the window must stay
// closable); every other box is modal.
void ShowUntilClosed(QDialog& box)
{
    if (!ShowingBoxOfARun()) {
        box.exec();
        return;
    }
    box.setWindowModality(Qt::NonModal);
    // Without an owner a box that is not modal would belong to no window, and
    // a click on the main window would raise the window over it: hidden, the
    // box could not be closed, and the window takes no input while it is
    // open. Owned by the main window, it stays above it. The owner is set on
    // the native window alone, so the box stays the caller's to destroy.
    if (Form1 != nullptr && Form1->windowHandle() != nullptr) {
        box.winId();
        box.windowHandle()->setTransientParent(Form1->windowHandle());
    }
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec(QEventLoop::DialogExec);
}

// Runs a box and afterwards gives the focus back to the control that had it,
// in its window.
template <class Box>
void RunModal(Box& box)
{
    QPointer<QWidget> focused = QApplication::focusWidget();
    ShowUntilClosed(box);
    if (focused != nullptr) {
        focused->window()->activateWindow();
        focused->setFocus(Qt::ActiveWindowFocusReason);
    }
}

}  // namespace

MeldungBox::MeldungBox(const QString& title, const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    setFont(QApplication::font("QMessageBox"));

    auto* label = new QLabel(this);
    label->setObjectName("MeldungText");
    label->setTextFormat(Qt::PlainText);
    label->setText(ExpandTabs(text));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // As wide as the longest line, but no wider than half the screen: longer
    // lines wrap there and the box grows in height.
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : label->text().split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    label->setFixedWidth(std::min(widest + 2, ScreenArea().width() / 2));

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("MeldungOK");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);  // Escape and close reject: same end

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(label);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

void MeldungBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QRect screen = ScreenArea();
    move(screen.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void ShowMeldungBox(const QString& title, const QString& text)
{
    MeldungBox box(title, text);
    RunModal(box);
}

void ShowStopBox(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    RunModal(box);
}

void InstallMessageBoxes(const QString& title)
{
    SetMeldungSink([title](const std::string& text) { ShowMeldungBox(title, QStringFromCp1252(text)); });
    SetErrorBoxSink([title](const std::string& text) { ShowStopBox(title, QStringFromCp1252(text)); });
}

}  // namespace kalmira

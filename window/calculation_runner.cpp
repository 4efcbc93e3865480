// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/calculation_runner.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <limits>

#include "window/TEdit.h"
#include "window/event_handler.h"
#include "window/look.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

constexpr int kProgressSteps = 1000;

}  // namespace

std::string CalculationRunner::WindowFields::Text(Field field) const
{
    return Cp1252FromQString(edits[static_cast<std::size_t>(field)]->text());
}

void CalculationRunner::WindowFields::SetText(Field field, const std::string& text)
{
    edits[static_cast<std::size_t>(field)]->setText(QStringFromCp1252(text));
}

CalculationRunner::CalculationRunner(QWidget* fieldsWindow, const FieldEdits& fieldEdits)
    : QObject(fieldsWindow), window(fieldsWindow), fields(fieldEdits), ticker(new QTimer(this))
{
    ticker->setInterval(50);
    connect(ticker, &QTimer::timeout, this, [this] { life.UpdateProgress(); });
}

CalculationRunner::~CalculationRunner()
{
    life.StopAndWait();
}

// Calls reach the window's thread as queued calls on the runner, which lives
// as long as the window.
bool CalculationRunner::Post(std::function<void()> perform)
{
    QMetaObject::invokeMethod(this, std::move(perform), Qt::QueuedConnection);
    return true;
}

void CalculationRunner::RunBegan()
{
    qApp->installEventFilter(this);
    ticker->start();
}

void CalculationRunner::RunOver()
{
    ticker->stop();
    qApp->removeEventFilter(this);
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
}

void CalculationRunner::ShowProgress(double fraction)
{
    if (!progress) {
        progress = new QProgressDialog(LayoutText(kProgressText), LayoutText(kProgressCancel), 0,
                                       kProgressSteps, window);
        progress->setObjectName("Fortschritt");
        progress->setWindowTitle(QApplication::applicationName());
        // Not modal: the window is kept from input by the filter below anyway,
        // and a modal dialog would make the desktop's close button on the
        // window do nothing, where closing is to end the program at once.
        progress->setWindowModality(Qt::NonModal);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        // Shown and hidden here alone, never by the dialog's own timer.
        progress->setMinimumDuration(std::numeric_limits<int>::max());
        connect(progress, &QProgressDialog::canceled, this, [this] { life.Cancel(); });
    }
    progress->setValue(static_cast<int>(fraction * kProgressSteps));
    if (!progress->isVisible()) progress->show();
}

void CalculationRunner::HideProgress()
{
    if (progress) progress->hide();
}

void CalculationRunner::ShowErrorBox(const std::string& message)
{
    kalmira::ShowErrorBox(message);
}

void CalculationRunner::CloseRunBoxes()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(w); box != nullptr && box != progress && box->isVisible())
            box->reject();
}

bool CalculationRunner::IsWindowInput(QObject* receiver) const
{
    if (receiver == window->windowHandle()) return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget != nullptr && widget->window() == window;
}

bool CalculationRunner::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            if (life.Running() && IsWindowInput(watched)) {
                // Before the progress dialog is up, Escape stops the run too.
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    life.Cancel();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/calculation_runner.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "common/meldung.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "form/main_form.h"
#include "numbertext/decimal_separator.h"
#include "run/window_calls.h"
#include "window/TEdit.h"
#include "window/event_handler.h"
#include "window/look.h"
#include "window/qt_text.h"
#include "window/run_boxes.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Calls reach the window's thread as queued calls on `context`, which lives
// as long as the window.
PostToWindow QueuedOn(QObject* context)
{
    return [context](std::function<void()> perform) {
        QMetaObject::invokeMethod(context, std::move(perform), Qt::QueuedConnection);
        return true;
    };
}

// The window's fields, read and written on the window's thread.
class WindowFields : public FieldTexts {
public:
    explicit WindowFields(const FieldEdits& fieldEdits) : edits(fieldEdits) {}
    std::string Text(Field field) const override { return Cp1252FromQString(Edit(field)->text()); }
    void SetText(Field field, const std::string& text) override
    {
        Edit(field)->setText(QStringFromCp1252(text));
    }

private:
    TEdit* Edit(Field field) const { return edits[static_cast<std::size_t>(field)]; }
    const FieldEdits& edits;
};

}  // namespace

struct CalculationRunner::Run {
    RunControl control;
    std::thread thread;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

CalculationRunner::CalculationRunner(QWidget* fieldsWindow, const FieldEdits& fieldEdits)
    : QObject(fieldsWindow), window(fieldsWindow), edits(fieldEdits), ticker(new QTimer(this))
{
    ticker->setInterval(50);
    connect(ticker, &QTimer::timeout, this, &CalculationRunner::UpdateProgress);
}

CalculationRunner::~CalculationRunner()
{
    StopAndWait();
}

void CalculationRunner::StopAndWait()
{
    if (!current) return;
    current->control.RequestCancel();
    std::unique_lock guard(current->lock);
    if (!current->ended.wait_for(guard, std::chrono::seconds(2), [this] { return current->done; }))
        std::_Exit(0);  // the window is gone and the run will not stop: end at once
    guard.unlock();
    current->thread.join();
    current.reset();
    ticker->stop();
    qApp->removeEventFilter(this);
    delete progress;
}

bool CalculationRunner::Running() const
{
    return current != nullptr;
}

void CalculationRunner::Cancel()
{
    if (!current) return;
    current->control.RequestCancel();
    // A box of the run waits for nobody now: it goes, and the run with it.
    if (boxesOpen > 0)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QDialog*>(w); box != nullptr && box != progress && box->isVisible())
                box->reject();
}

void CalculationRunner::Start()
{
    if (current) return;
    // The separator of the whole run, read once now: a change of the locale
    // in the middle of the run takes effect with the next one.
    const char separator = DecimalSeparator();
    auto run = std::make_unique<Run>();
    Run* r = run.get();
    std::optional<std::thread> thread = TryStartThread([this, r, separator] { Work(*r, separator); });
    if (!thread) {
        // Run here instead, the window would wait for it: no progress, no
        // Abbrechen, no Escape, no closing, for as long as the run takes, and
        // a box for each of its messages. The run is refused instead, with
        // the reason in the error box; nothing is written.
        RunEventHandler([] { ShowErrorBox(kNoThreadForTheRun); });
        emit finished();
        return;
    }
    run->thread = std::move(*thread);
    current = std::move(run);
    computing = true;
    boxesOpen = 0;
    started.start();
    qApp->installEventFilter(this);
    ticker->start();
}

void CalculationRunner::Work(Run& run, char separator)
{
    // Whatever happens, the run ends, and the window takes input again.
    EstablishFloatingPointSetting();
    WindowFields windowFields(edits);
    RunWithTheWindow(
        run.control, QueuedOn(this), windowFields, separator,
        [this](const std::string& text) { ShowBox([&] { Meldung(text); }); },
        [this](const std::string& message) {
            ComputingEnded();
            ShowBox([&] { ShowErrorBox(message); });
        });
    {
        std::lock_guard guard(run.lock);
        run.done = true;
    }
    run.ended.notify_all();
    QMetaObject::invokeMethod(this, &CalculationRunner::Finish, Qt::QueuedConnection);
}

void CalculationRunner::ShowBox(const std::function<void()>& box)
{
    struct Open {
        CalculationRunner& runner;
        BoxOfARun mark;
        explicit Open(CalculationRunner& r) : runner(r)
        {
            ++runner.boxesOpen;
            runner.UpdateProgress();
        }
        ~Open()
        {
            --runner.boxesOpen;
            runner.UpdateProgress();
        }
    } open(*this);
    box();
}

void CalculationRunner::ComputingEnded()
{
    computing = false;
    UpdateProgress();
}

// The dialog is up exactly while the run computes, after its first half
// second, not asked to stop, with no box of its own open.
void CalculationRunner::UpdateProgress()
{
    const bool wanted = current && computing && !current->control.CancelRequested() && boxesOpen == 0 &&
                        started.elapsed() >= 500;
    if (!wanted) {
        if (progress) progress->hide();
        return;
    }
    if (!progress) {
        progress =
            new QProgressDialog(LayoutText(kProgressText), LayoutText(kProgressCancel), 0, 1000, window);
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
        connect(progress, &QProgressDialog::canceled, this, &CalculationRunner::Cancel);
    }
    progress->setValue(static_cast<int>(current->control.Progress() * 1000.0));
    if (!progress->isVisible()) progress->show();
}

void CalculationRunner::Finish()
{
    if (!current) return;
    current->thread.join();
    current.reset();
    computing = false;
    ticker->stop();
    qApp->removeEventFilter(this);
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
    emit finished();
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
            if (current && IsWindowInput(watched)) {
                // Before the progress dialog is up, Escape stops the run too.
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    Cancel();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/calculation_runner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "common/meldung.h"
#include "common/run_control.h"
#include "numbertext/errors.h"
#include "numbertext/fpu_setting.h"
#include "run/calculation_run.h"
#include "window/TEdit.h"
#include "window/event_handler.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

// One call handed from the run's thread to the window's thread. The run waits
// for it; if the run is told to stop before the call has begun, the call is
// dropped and the run stops. Once begun, it is waited for to the end.
struct UiCall {
    enum class State { Pending, Running, Done, Dropped };
    std::mutex lock;
    std::condition_variable changed;
    State state = State::Pending;
    std::function<void()> work;
    std::exception_ptr failure;
};

void RunOnWindowThread(QObject* context, const RunControl& control, std::function<void()> work)
{
    auto call = std::make_shared<UiCall>();
    call->work = std::move(work);
    QMetaObject::invokeMethod(
        context,
        [call] {
            {
                std::lock_guard guard(call->lock);
                if (call->state == UiCall::State::Dropped)
                    return;
                call->state = UiCall::State::Running;
            }
            try {
                call->work();
            } catch (...) {
                call->failure = std::current_exception();
            }
            std::lock_guard guard(call->lock);
            call->state = UiCall::State::Done;
            call->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(call->lock);
    while (call->state != UiCall::State::Done) {
        if (call->state == UiCall::State::Pending && control.CancelRequested()) {
            call->state = UiCall::State::Dropped;
            throw RunCancelled();
        }
        call->changed.wait_for(guard, std::chrono::milliseconds(20));
    }
    if (call->failure)
        std::rethrow_exception(call->failure);
}

// The window's fields as the run on the worker thread sees them.
class WorkerFields : public FieldTexts {
public:
    WorkerFields(QObject* callContext, QWidget* fieldsWindow, const RunControl& runControl)
        : context(callContext), window(fieldsWindow), control(runControl)
    {
    }
    std::string Text(std::string_view field) const override
    {
        std::string text;
        RunOnWindowThread(context, control, [&] { text = Cp1252FromQString(Edit(field)->text()); });
        return text;
    }
    void SetText(std::string_view field, const std::string& text) override
    {
        RunOnWindowThread(context, control, [&] { Edit(field)->setText(QStringFromCp1252(text)); });
    }

private:
    TEdit* Edit(std::string_view field) const
    {
        return window->findChild<TEdit*>(QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())));
    }
    QObject* context;
    QWidget* window;
    const RunControl& control;
};

}  // namespace

struct CalculationRunner::Run {
    RunControl control;
    std::thread thread;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

CalculationRunner::CalculationRunner(QWidget* fieldsWindow)
    : QObject(fieldsWindow), window(fieldsWindow), ticker(new QTimer(this))
{
    ticker->setInterval(100);
    connect(ticker, &QTimer::timeout, this, &CalculationRunner::UpdateProgress);
}

CalculationRunner::~CalculationRunner()
{
    if (!current)
        return;
    current->control.RequestCancel();
    std::unique_lock guard(current->lock);
    if (!current->ended.wait_for(guard, std::chrono::seconds(2), [this] { return current->done; }))
        std::_Exit(0);  // the window is gone and the run will not stop: end at once
    guard.unlock();
    current->thread.join();
    qApp->removeEventFilter(this);
}

bool CalculationRunner::Running() const { return current != nullptr; }

void CalculationRunner::Cancel()
{
    if (current)
        current->control.RequestCancel();
}

void CalculationRunner::Start()
{
    if (current)
        return;
    current = std::make_unique<Run>();
    Run* run = current.get();
    qApp->installEventFilter(this);
    run->thread = std::thread([this, run] {
        EstablishFloatingPointSetting();
        ScopedRunControl control(&run->control);
        // Messages are shown on the window's thread, and the run waits.
        ScopedThreadMeldungSink meldungen(
            [&](const std::string& text) { RunOnWindowThread(this, run->control, [&] { Meldung(text); }); });
        WorkerFields fields(this, window, run->control);
        std::string error;
        bool failed = false;
        try {
            RunCalculation(fields);
        } catch (const RunCancelled&) {
        } catch (const Exception& e) {
            error = e.Message();
            failed = true;
        } catch (const std::exception& e) {
            error = e.what();
            failed = true;
        }
        if (failed) {
            try {
                RunOnWindowThread(this, run->control, [&] { ShowErrorBox(error); });
            } catch (const RunCancelled&) {
            }
        }
        {
            std::lock_guard guard(run->lock);
            run->done = true;
        }
        run->ended.notify_all();
        QMetaObject::invokeMethod(this, &CalculationRunner::Finish, Qt::QueuedConnection);
    });
    QTimer::singleShot(500, this, &CalculationRunner::ShowProgress);
}

void CalculationRunner::ShowProgress()
{
    if (!current || progress)
        return;
    progress = new QProgressDialog(QString::fromUtf8("Berechnung läuft …"), "Abbrechen", 0, 1000, window);
    progress->setObjectName("Fortschritt");
    progress->setWindowTitle(QApplication::applicationName());
    // Not modal: the window is kept from input by the filter below anyway, and
    // a modal dialog would make the desktop's close button on the window do
    // nothing, where closing is to end the program at once.
    progress->setWindowModality(Qt::NonModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    connect(progress, &QProgressDialog::canceled, this, &CalculationRunner::Cancel);
    UpdateProgress();
    progress->show();
    ticker->start();
}

void CalculationRunner::UpdateProgress()
{
    if (current && progress)
        progress->setValue(static_cast<int>(current->control.Progress() * 1000.0));
}

void CalculationRunner::Finish()
{
    if (!current)
        return;
    current->thread.join();
    current.reset();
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
    if (receiver == window->windowHandle())
        return true;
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
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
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

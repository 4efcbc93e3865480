// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_frame.h"

#include <QApplication>
#include <QIcon>
#include <memory>
#include <optional>

#include "app/application_title.h"
#include "app/command_line.h"
#include "app/help_and_about.h"
#include "app/message_boxes.h"
#include "app/start_failure.h"
#include "app/toolkit_translation.h"
#include "companion/companion_window.h"
#include "numbertext/decimal_separator.h"
#include "run/error_box_text.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

// Every handler of the program catches its own errors (RunEventHandler); this
// is the last line behind them, so that no C++ exception can ever unwind
// through Qt's event loop, whatever code it came from.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            RunEventHandler([&] { ShowErrorBox(ErrorMessage(error)); });
        }
        return false;
    }
};

// The show state a launcher asks for. Linux has no show state handed to a new
// process, so a launcher says it on the command line, the way X programs
// always have: "--maximized", or "--minimized" / "-iconic". Anything else is
// ignored; the program's own options, --help and --version, print instead
// of opening the window (AnswerInformationOption).
enum class ShowState { Normal, Maximized, Minimized };

ShowState RequestedShowState(const QStringList& arguments)
{
    ShowState state = ShowState::Normal;
    for (const QString& a : arguments.mid(1)) {
        if (a == "--maximized")
            state = ShowState::Maximized;
        else if (a == "--minimized" || a == "-iconic")
            state = ShowState::Minimized;
    }
    return state;
}

}  // namespace

int RunApplication(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerInformationOption(argc, argv)) return *answered;
    EstablishFloatingPointSetting();
    // The window's initial texts and its key filters are written for a
    // decimal comma ("0,7"; "." typed becomes ","), so the window calculates
    // with a comma whatever the locale: with the locale's point, it would
    // refuse its own texts.
    SetDecimalSeparator(',');

    WatchCrashesForLackOfMemory();
    std::optional<StartMemoryGuard> startMemory(std::in_place);
    ToolkitStartWatch toolkitStart;
    Application app(argc, argv);
    toolkitStart.Started();
    InstallToolkitTranslation(app);
    const QString title = ApplicationTitle(ProgramFilePath(QString::fromLocal8Bit(argv[0])));
    QApplication::setApplicationName(title);
    QApplication::setDesktopFileName("org.kalmira.Kalmira");
    QApplication::setWindowIcon(QIcon(":/kalmira/kalmira-24.png"));
    InstallMessageBoxes(title);

    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
        AttachCompanions(*window);
        WireApplicationCommands(*window);
    } catch (...) {
        Form1 = nullptr;
        EndFailedStart(
            ReportStartFailure(StartErrorMessage(std::current_exception()), ShowApplicationErrorBox));
    }
    switch (RequestedShowState(QApplication::arguments())) {
        case ShowState::Maximized:
            window->showMaximized();
            break;
        case ShowState::Minimized:
            window->showMinimized();
            break;
        case ShowState::Normal:
            window->show();
            break;
    }
    startMemory.reset();
    return app.exec();
}

}  // namespace kalmira

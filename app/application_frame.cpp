// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_frame.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <memory>

#include "app/application_title.h"
#include "app/locale_watcher.h"
#include "app/window_separator.h"
#include "app/message_boxes.h"
#include "numbertext/decimal_separator.h"
#include "x87/fpu_setting.h"
#include "run/error_box_text.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"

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
// ignored; the program has no options of its own.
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
    EstablishFloatingPointSetting();
    ReadWindowDecimalSeparator();

    Application app(argc, argv);
    const QString title = ApplicationTitle(ProgramFilePath(QString::fromLocal8Bit(argv[0])));
    QApplication::setApplicationName(title);
    QApplication::setDesktopFileName("org.kalmira.Kalmira");
    QApplication::setWindowIcon(QIcon(":/kalmira/kalmira-24.png"));
    InstallMessageBoxes(title);
    LocaleWatcher localeWatcher;

    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
    } catch (...) {
        Form1 = nullptr;
        QMessageBox::critical(nullptr, kStartupErrorCaption, QStringFromCp1252(ErrorMessage(std::current_exception())));
        return 1;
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
    return app.exec();
}

}  // namespace kalmira

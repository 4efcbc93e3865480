// SPDX-License-Identifier: GPL-3.0-or-later
// The application frame: the title rule, the two real boxes, and an error in
// a run as the user sees it.
#define QTEST_QPA_MOUSE_HANDLING
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <functional>
#include <new>

#include "app/application_title.h"
#include "app/message_boxes.h"
#include "app/start_failure.h"
#include "common/meldung.h"
#include "numbertext/decimal_separator.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"

using namespace kalmira;

namespace {

// What a child process that runs `body` ends with: its exit code (-1 for a
// signal, -2 when it did not end within a minute, which fails) and what it
// wrote to standard error. The paths under test end the process, so they run
// in a child of their own.
struct ChildEnd {
    int code = -1;
    QByteArray standardError;
};

ChildEnd InChild(const std::function<void()>& body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {-3, {}};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        body();
        _exit(99);  // the body was to end the process itself
    }
    close(pipeEnds[1]);
    ChildEnd end;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    char buffer[512];
    for (;;) {
        if (poll(&readable, 1, 60000) <= 0) {
            kill(child, SIGKILL);
            end.code = -2;
            break;
        }
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        end.standardError.append(buffer, got);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (end.code != -2) end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

}  // namespace

class AppFrameTest : public QObject {
    Q_OBJECT

    // Runs `inspect` on the modal box as soon as it is up, then closes it with
    // `closingKey`.
    static void WhenBoxIsUp(std::function<void(QWidget*)> inspect, Qt::Key closingKey)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, inspect, closingKey] {
            // A run's boxes are shown without modality; every other box is modal.
            QWidget* box = QApplication::activeModalWidget();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (box == nullptr && w->isVisible() &&
                    (qobject_cast<QMessageBox*>(w) != nullptr || qobject_cast<MeldungBox*>(w) != nullptr))
                    box = w;
            if (box == nullptr || !box->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            inspect(box);
            QTest::keyClick(box, closingKey);
        });
        timer->start();
    }

private slots:
    void titleRule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/Rechner"
                               << "Rechner";
        QTest::newRow("upper case with extension") << "/opt/RECHNER.EXE"
                                                   << "Rechner";
        QTest::newRow("two periods") << "ABC.DEF.exe"
                                     << "Abc";
        QTest::newRow("one letter") << "x"
                                    << "x";
        QTest::newRow("second period") << "/home/u/stoch.neu"
                                       << "stoch";
        QTest::newRow("Windows path") << "C:\\Programme\\Rechner.exe"
                                      << "Rechner";
        QTest::newRow("umlauts") << "/usr/bin/ÄRGERNIS"
                                 << "Ärgernis";
        QTest::newRow("leading period") << "/tmp/.versteckt"
                                        << "";
        QTest::newRow("the installed program") << "/usr/local/bin/kalmira"
                                               << "kalmira";
    }

    void titleRule()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(file), title);
    }

    void programFileIsTheRunningExecutable()
    {
        QVERIFY(ProgramFilePath("fallback").endsWith("/app_frame_test"));
    }

    void theRealMeldungBox()
    {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        bool inspected = false;
        WhenBoxIsUp(
            [&](QWidget* box) {
                inspected = true;
                QCOMPARE(box->windowTitle(), QString("Rechner"));
                QCOMPARE(box->findChild<QLabel*>("MeldungText")->text(), QString("Fehler an der Position 2"));
                const auto buttons = box->findChildren<QPushButton*>();
                QCOMPARE(buttons.size(), 1);
                QCOMPARE(buttons[0]->text(), QString("OK"));
                QVERIFY(buttons[0]->isDefault());
                QVERIFY(!(box->windowFlags() & Qt::WindowMinimizeButtonHint));
                QVERIFY(!(box->windowFlags() & Qt::WindowMaximizeButtonHint));
                QCOMPARE(box->minimumSize(), box->maximumSize());   // not resizable
                QVERIFY(box->findChildren<QLabel*>().size() == 1);  // no icon
                const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
                QVERIFY((box->frameGeometry().center() - centre).manhattanLength() <= 2);
            },
            Qt::Key_Escape);
        ShowMeldungBox("Rechner", "Fehler an der Position 2");
        QVERIFY(inspected);
        QTRY_VERIFY(field.hasFocus());
    }

    void meldungWrapsAtHalfTheScreen()
    {
        const QString longText = QString("Wort ").repeated(400) + "\nZweite Zeile";
        int labelWidth = 0;
        int labelHeight = 0;
        int lineHeight = 0;
        WhenBoxIsUp(
            [&](QWidget* box) {
                auto* label = box->findChild<QLabel*>("MeldungText");
                labelWidth = label->width();
                labelHeight = label->height();
                lineHeight = label->fontMetrics().height();
            },
            Qt::Key_Return);
        ShowMeldungBox("Rechner", longText);
        QVERIFY(labelWidth <= QGuiApplication::primaryScreen()->availableGeometry().width() / 2);
        QVERIFY(labelHeight > 3 * lineHeight);
    }

    void theRealErrorBox()
    {
        bool inspected = false;
        WhenBoxIsUp(
            [&](QWidget* widget) {
                inspected = true;
                auto* box = qobject_cast<QMessageBox*>(widget);
                QVERIFY(box != nullptr);
                QCOMPARE(box->windowTitle(), QString("Rechner"));
                QCOMPARE(box->text(), QString("Gleitkommadivision durch Null."));
                QCOMPARE(box->icon(), QMessageBox::Critical);
                QCOMPARE(box->buttons().size(), 1);
            },
            Qt::Key_Return);
        ShowStopBox("Rechner", "Gleitkommadivision durch Null.");
        QVERIFY(inspected);
    }

    // The whole way: a click on "S t a r t" whose run faults shows the real
    // error box with the period, keeps what was written, and the focus.
    void anErrorInARunWithTheRealBoxes()
    {
        SetDecimalSeparator(',');
        InstallMessageBoxes("Rechner");
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Edit(Field::Edit_SigmNormalVert)->setText("0");
        QString shown;
        WhenBoxIsUp([&](QWidget* box) { shown = qobject_cast<QMessageBox*>(box)->text(); }, Qt::Key_Return);
        QTest::keyClick(form.Btn_Berechne_Verteilungen, Qt::Key_Space);
        QTRY_VERIFY(!form.Runner().Running());
        QCOMPARE(shown, QString("Gleitkommadivision durch Null."));
        // The initial texts' P(X <= 35) at p = 0,03 (tests/initial_results.h).
        QCOMPARE(form.Edit(Field::Edit_GeoFpkErg)->text(), QString("0,655641585696"));
        QCOMPARE(form.Edit(Field::Edit_NormalvertErg)->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), form.Btn_Berechne_Verteilungen);
        SetMeldungSink(nullptr);
        SetErrorBoxSink(nullptr);
    }

    // A run's boxes are not modal (the window must stay closable) but belong
    // to the main window, so that a click on the window cannot bury them:
    // the refusal box of a hypergeometric set and the error box at the end.
    void aRunsBoxesBelongToTheMainWindow()
    {
        SetDecimalSeparator(',');
        InstallMessageBoxes("Rechner");
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Edit(Field::Edit_kHyp)->setText("31");           // M = 30 < k: refused, twice
        form.Edit(Field::Edit_SigmNormalVert)->setText("0");  // then a division by zero
        QList<QWindow*> owners;
        QList<Qt::WindowModality> modalities;
        std::function<void(QWidget*)> inspect = [&](QWidget* box) {
            owners << box->windowHandle()->transientParent();
            modalities << box->windowModality();
            if (owners.size() < 3) WhenBoxIsUp(inspect, Qt::Key_Return);
        };
        WhenBoxIsUp(inspect, Qt::Key_Return);
        QTest::keyClick(form.Btn_Berechne_Verteilungen, Qt::Key_Space);
        QTRY_VERIFY(!form.Runner().Running());
        QCOMPARE(owners, (QList<QWindow*>{form.windowHandle(), form.windowHandle(), form.windowHandle()}));
        QCOMPARE(modalities, (QList<Qt::WindowModality>{Qt::NonModal, Qt::NonModal, Qt::NonModal}));
        SetMeldungSink(nullptr);
        SetErrorBoxSink(nullptr);
    }

    // When the window cannot be built, its box says why; when the box
    // cannot be shown either (out of memory), standard error does, without
    // the toolkit. Exit code 1 every time.
    void startFailuresEndWithAMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("boxFails");
        QTest::addColumn<bool>("noToolkit");
        QTest::addColumn<QString>("boxShows");
        QTest::addColumn<QByteArray>("standardError");
        QTest::newRow("the box shows it")
            << "Zu wenig Arbeitsspeicher" << false << false << "Zu wenig Arbeitsspeicher" << QByteArray();
        QTest::newRow("the box fails too") << "Zu wenig Arbeitsspeicher" << true << false << QString()
                                           << QByteArray("kalmira: Zu wenig Arbeitsspeicher\n");
        QTest::newRow("no message to be had, the box fails")
            << QString() << true << false << QString() << QByteArray("kalmira: Zu wenig Arbeitsspeicher\n");
        QTest::newRow("no message to be had, the box shows")
            << QString() << false << false << "Zu wenig Arbeitsspeicher" << QByteArray();
        QTest::newRow("no toolkit yet") << QString::fromUtf8("Ungültig") << false << true << QString()
                                        << QByteArray("kalmira: Ungültig\n");
    }

    void startFailuresEndWithAMessage()
    {
        QFETCH(QString, message);
        QFETCH(bool, boxFails);
        QFETCH(bool, noToolkit);
        QFETCH(QString, boxShows);
        QFETCH(QByteArray, standardError);
        static QString shown;
        shown.clear();
        void (*box)(const QString&) = boxFails ? [](const QString&) { throw std::bad_alloc(); }
                                               : [](const QString& text) { shown = text; };
        QTemporaryFile capture;
        QVERIFY(capture.open());
        std::fflush(stderr);
        const int savedError = dup(STDERR_FILENO);
        dup2(capture.handle(), STDERR_FILENO);
        const int code = ReportStartFailure(message, noToolkit ? nullptr : box);
        dup2(savedError, STDERR_FILENO);
        close(savedError);
        QCOMPARE(code, 1);
        QCOMPARE(shown, boxShows);
        capture.seek(0);
        QCOMPARE(capture.readAll(), standardError);
    }

    // While the toolkit starts and afterwards: a thread of its own that the
    // system did not start (the toolkit says so in a warning, then waits for
    // the thread) ends the program with the out-of-memory message; other
    // messages pass. At the toolkit's fatal message during its start, the
    // explanation depends on whether a display was there.
    void toolkitFailuresEndWithTheirMessage_data()
    {
        QTest::addColumn<QString>("display");   // DISPLAY for the child; empty: unset
        QTest::addColumn<QStringList>("said");  // warnings, "!" before the fatal one
        QTest::addColumn<bool>("started");      // said after the toolkit was up
        QTest::addColumn<QByteArray>("standardError");
        const QByteArray noSession = QByteArray("kalmira: ") + NoGraphicalSessionText() + "\n";
        const QByteArray notLoaded = QByteArray("kalmira: ") + ToolkitNotLoadedText() + "\n";
        const QByteArray memory = "kalmira: Zu wenig Arbeitsspeicher\n";
        const QString threadFailed =
            "QThread::start: Thread creation error (Resource temporarily unavailable)";
        const QString fatal =
            "!This application failed to start because no Qt platform plugin could be initialized.";
        QTest::newRow("a thread of the toolkit not started, during the start")
            << ":5" << QStringList{threadFailed} << false << memory;
        QTest::newRow("a thread of the toolkit not started, later")
            << ":5" << QStringList{threadFailed} << true << memory;
        QTest::newRow("no display named") << "" << QStringList{fatal} << false << noSession;
        QTest::newRow("a display that cannot be reached")
            << ":7777" << QStringList{"could not connect to display :7777", fatal} << false << noSession;
        QTest::newRow("a display there, the platform's part not loaded")
            << ":5"
            << QStringList{"Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                           fatal}
            << false << notLoaded;
    }

    void toolkitFailuresEndWithTheirMessage()
    {
        QFETCH(QString, display);
        QFETCH(QStringList, said);
        QFETCH(bool, started);
        QFETCH(QByteArray, standardError);
        const ChildEnd end = InChild([&] {
            if (display.isEmpty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", qPrintable(display), 1);
            unsetenv("WAYLAND_DISPLAY");
            ToolkitStartWatch watch;
            if (started) watch.Started();
            for (const QString& text : said) {
                if (text.startsWith('!'))
                    qFatal("%s", qPrintable(text.mid(1)));
                else
                    qWarning("%s", qPrintable(text));
            }
        });
        QCOMPARE(end.code, 1);
        QCOMPARE(end.standardError, standardError);
    }

    // An allocation that fails while the window is being made ends the
    // program there, with the message and exit code 1, before the toolkit's
    // half-built objects could be taken apart; once the start is over, it is
    // an ordinary error again (std::bad_alloc).
    void aFailedAllocationDuringTheStartEndsItThere()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP(
            "The sanitizer's allocator ends the process itself where an allocation fails, before any "
            "new-handler is asked");
#endif
        const auto failingAllocation = [] {
            // Called directly, not through a new-expression the compiler may
            // leave out.
            void* volatile block = ::operator new(std::size_t(1) << 62);
            ::operator delete(block);
        };
        const ChildEnd guarded = InChild([&] {
            StartMemoryGuard guard;
            failingAllocation();
        });
        QCOMPARE(guarded.code, 1);
        QCOMPARE(guarded.standardError, QByteArray("kalmira: Zu wenig Arbeitsspeicher\n"));

        const ChildEnd after = InChild([&] {
            {
                StartMemoryGuard guard;
            }
            try {
                failingAllocation();
            } catch (const std::bad_alloc&) {
                _exit(2);
            }
        });
        QCOMPARE(after.code, 2);
        QCOMPARE(after.standardError, QByteArray());
    }

    // A crash while the system gives the process no more memory (its
    // address space limited to what it uses) is the toolkit's unchecked
    // allocation: the message and exit code 1. With memory to spare, a crash
    // stays a crash.
    void aCrashWithoutMemoryEndsWithTheMessage_data()
    {
        QTest::addColumn<int>("signal");
        // A copy to a null pointer, a mapping that cannot be backed, and the
        // event loop library's own abort when an allocation fails.
        QTest::newRow("segmentation fault") << SIGSEGV;
        QTest::newRow("bus error") << SIGBUS;
        QTest::newRow("abort") << SIGABRT;
    }
    void aCrashWithoutMemoryEndsWithTheMessage()
    {
        QFETCH(int, signal);
        // The signal a fault raises, raised by hand: a real fault would be
        // undefined behaviour, which the sanitizer build stops at first.
        const auto crash = [signal] { std::raise(signal); };
        const ChildEnd exhausted = InChild([&] {
            WatchCrashesForLackOfMemory();
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            const rlimit used{static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)),
                              RLIM_INFINITY};
            if (pages == 0 || setrlimit(RLIMIT_AS, &used) != 0) _exit(3);
            crash();
        });
        QCOMPARE(exhausted.code, 1);
        QCOMPARE(exhausted.standardError, QByteArray("kalmira: Zu wenig Arbeitsspeicher\n"));

        const ChildEnd spare = InChild([&] {
            WatchCrashesForLackOfMemory();
            crash();  // the handler returns: a real fault would run again,
            crash();  // and then meets the system's own handling
        });
        QCOMPARE(spare.code, -1);  // ended by the signal
        QCOMPARE(spare.standardError, QByteArray());
    }
};

QTEST_MAIN(AppFrameTest)
#include "app_frame_test.moc"

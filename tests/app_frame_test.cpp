// SPDX-License-Identifier: GPL-3.0-or-later
// The application frame: the title rule, the two real boxes, and an error in
// a run as the user sees it.
#define QTEST_QPA_MOUSE_HANDLING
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
};

QTEST_MAIN(AppFrameTest)
#include "app_frame_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The application frame: the title rule, the two real boxes, and an error in
// a run as the user sees it.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/application_title.h"
#include "app/locale_watcher.h"
#include "app/message_boxes.h"
#include "app/window_separator.h"
#include "common/meldung.h"
#include "numbertext/decimal_separator.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"

using namespace kalmira;

// The three locale variables, restored when the test is done with them.
class SavedEnvironment {
public:
    SavedEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            values[i] = qgetenv(names[i]);
    }
    ~SavedEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            if (values[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i]);
        }
    }

private:
    static constexpr const char* names[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    QByteArray values[3];
};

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
            if (box == nullptr || !box->isVisible())
                return;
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
        QTest::newRow("plain") << "/usr/bin/Rechner" << "Rechner";
        QTest::newRow("upper case with extension") << "/opt/RECHNER.EXE" << "Rechner";
        QTest::newRow("two periods") << "ABC.DEF.exe" << "Abc";
        QTest::newRow("one letter") << "x" << "x";
        QTest::newRow("second period") << "/home/u/stoch.neu" << "stoch";
        QTest::newRow("Windows path") << "C:\\Programme\\Rechner.exe" << "Rechner";
        QTest::newRow("umlauts") << "/usr/bin/ÄRGERNIS" << "Ärgernis";
        QTest::newRow("leading period") << "/tmp/.versteckt" << "";
        QTest::newRow("the installed program") << "/usr/local/bin/kalmira" << "kalmira";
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

    // The window's separator comes from the locale the program is given for
    // numbers, looked up in Qt's own data: no row needs a locale the system
    // has generated. Expected separators from the locales' published
    // conventions (German and French a comma, Swiss German and English a point).
    void windowSeparatorFromTheNamedLocale_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcNumeric");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<char>("separator");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8") << QByteArray() << QByteArray() << ',';
        QTest::newRow("launcher's comma under C.UTF-8")
            << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray("C.UTF-8") << ',';
        QTest::newRow("launcher's comma, nothing else set") << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray() << ',';
        QTest::newRow("LC_ALL beats LC_NUMERIC") << QByteArray("en_US.UTF-8") << QByteArray("de_DE.UTF-8") << QByteArray() << '.';
        QTest::newRow("LANG alone") << QByteArray() << QByteArray() << QByteArray("fr_FR.UTF-8") << ',';
        QTest::newRow("empty variables count as unset") << QByteArray("") << QByteArray("") << QByteArray("de_AT.UTF-8") << ',';
        QTest::newRow("Swiss German") << QByteArray("de_CH.UTF-8") << QByteArray() << QByteArray() << '.';
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray() << QByteArray() << '.';
        QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray() << QByteArray() << '.';
        QTest::newRow("old name with modifier") << QByteArray("de_DE@euro") << QByteArray() << QByteArray() << ',';
    }

    void windowSeparatorFromTheNamedLocale()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcNumeric);
        QFETCH(QByteArray, lang);
        QFETCH(char, separator);
        const SavedEnvironment saved;
        qputenv("LC_ALL", lcAll);
        qputenv("LC_NUMERIC", lcNumeric);
        qputenv("LANG", lang);
        QCOMPARE(WindowDecimalSeparator(), separator);
    }

    // The separator is read again when the desktop announces new settings.
    void separatorFollowsALocaleChange()
    {
        LocaleWatcher watcher;
        const SavedEnvironment saved;
        SetDecimalSeparator('?');
        qputenv("LC_ALL", "de_DE.UTF-8");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalSeparator(), ',');
        qputenv("LC_ALL", "C");
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalSeparator(), '.');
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
                QCOMPARE(box->minimumSize(), box->maximumSize());  // not resizable
                QVERIFY(box->findChildren<QLabel*>().size() == 1);     // no icon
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
        QCOMPARE(form.Edit(Field::Edit_GeoFpkErg)->text(), QString("0,655641585696"));
        QCOMPARE(form.Edit(Field::Edit_NormalvertErg)->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), form.Btn_Berechne_Verteilungen);
        SetMeldungSink(nullptr);
        SetErrorBoxSink(nullptr);
    }
};

QTEST_MAIN(AppFrameTest)
#include "app_frame_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A long calculation in the window: the window stays alive, takes no input,
// shows its progress after half a second, and stops on "Abbrechen", Escape or
// closing, leaving what was written.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/message_boxes.h"
#include "common/meldung.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "encoding/cp1252_literal.h"
#include "initial_results.h"
#include "numbertext/decimal_separator.h"
#include "run/calculation_run.h"
#include "run/fields.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"
#include "x87/errors.h"

using namespace kalmira;

namespace {

// n = 1000000, k = 499004, p = 0,5: the cumulative binomial takes a while
// (the accurate value cannot settle its text: the loop runs), and the hold
// keeps the run at that sum however fast the machine is, until it is
// stopped.
void MakeLong(TForm1& form)
{
    form.Edit(Field::Edit_n_BinVert)->setText("1000000");
    form.Edit(Field::Edit_k_BinVert)->setText("499004");
    form.Edit(Field::Edit_p_BinVert)->setText("0,5");
    HoldRunsAtResult(ResultIndex(Field::Edit_BinFnpkErg));
}

// Counts every progress dialog the moment it is shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(int& shown) : shown(shown) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr) ++shown;
        return false;
    }

private:
    int& shown;
};

// The same run as the window's, on a plain map of fields, recorded.
class RecordingFields : public FieldTexts {
public:
    explicit RecordingFields(const TForm1& form, std::vector<std::string>& log) : events(log)
    {
        for (const auto& f : kParameterFields)
            texts[std::string(f.name)] = Cp1252FromQString(
                form.findChild<TEdit*>(QString::fromLatin1(f.name.data(), f.name.size()))->text());
    }
    std::string Text(Field field) const override { return texts.at(std::string(Facts(field).name)); }
    void SetText(Field field, const std::string& text) override
    {
        events.push_back(std::string(Facts(field).name) + "=" + text);
    }

private:
    std::map<std::string, std::string> texts;
    std::vector<std::string>& events;
};

}  // namespace

class LongRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::vector<std::string> events;  // writes and boxes, in the order they happen
    std::unique_ptr<ScopedMeldungSink> meldungSink;

    QProgressDialog* Progress() const { return form->findChild<QProgressDialog*>("Fortschritt"); }

    // The box of the run that is open, if any.
    static QWidget* VisibleBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() &&
                (qobject_cast<MeldungBox*>(w) != nullptr || qobject_cast<QMessageBox*>(w) != nullptr))
                return w;
        return nullptr;
    }

    void SetHypergeometric(const QString& N, const QString& M, const QString& n, const QString& k)
    {
        form->Edit(Field::Edit_NGross_Hyp)->setText(N);
        form->Edit(Field::Edit_M_Hyp)->setText(M);
        form->Edit(Field::Edit_nHyp)->setText(n);
        form->Edit(Field::Edit_kHyp)->setText(k);
    }

private slots:
    void init()
    {
        SetDecimalSeparator(',');
        events.clear();
        meldungSink = std::make_unique<ScopedMeldungSink>(
            [this](const std::string& t) { events.push_back("Meldung: " + t); });
        SetErrorBoxSink([this](const std::string& t) { events.push_back("Fehler: " + t); });
        form = std::make_unique<TForm1>();
        for (TEdit* edit : form->findChildren<TEdit*>())
            connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
                events.push_back(edit->objectName().toStdString() + "=" + Cp1252FromQString(text));
            });
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        form.reset();
        HoldRunsAtResult(-1);
        meldungSink.reset();
        SetMeldungSink(nullptr);
        SetErrorBoxSink(nullptr);
    }

    void writesAndBoxesComeInThePlainRunsOrder()
    {
        form->Edit(Field::Edit_kHyp)->setText("31");           // two boxes in the middle of the run
        form->Edit(Field::Edit_SigmNormalVert)->setText("0");  // and an error at the end
        events.clear();
        std::vector<std::string> plain;
        {
            RecordingFields fields(*form, plain);
            ScopedMeldungSink sink([&](const std::string& t) { plain.push_back("Meldung: " + t); });
            try {
                RunCalculation(fields, DecimalSeparator());
            } catch (const Exception& e) {
                plain.push_back("Fehler: " + e.Message() + ".");
            }
        }
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(!form->Runner().Running());
        QCOMPARE(events.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            QCOMPARE(QStringFromCp1252(events[i]), QStringFromCp1252(plain[i]));
    }

    void progressAppearsAndAbbrechenStopsTheRun()
    {
        MakeLong(*form);
        form->Edit(Field::Edit_BinFnpkErg)->setText("alt");
        form->Edit(Field::Edit_PoissonErg)->setText("alt");
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QVERIFY(form->Runner().Running());
        QVERIFY(Progress() == nullptr || !Progress()->isVisible());  // not at once
        QTRY_VERIFY(Progress() != nullptr && Progress()->isVisible());
        QCOMPARE(Progress()->labelText(), QString("Berechnung läuft …"));
        auto* abbrechen = Progress()->findChild<QPushButton*>();
        QCOMPARE(abbrechen->text(), QString("Abbrechen"));
        QTRY_VERIFY(Progress()->value() >= 0);

        // The window takes no input meanwhile: no typing, no second run.
        QTest::keyClicks(form->Edit(Field::Edit_n_BinVert), "9");
        QCOMPARE(form->Edit(Field::Edit_n_BinVert)->text(), QString("1000000"));

        abbrechen->click();
        // The minute only guards against a hang; the run is held at the sum,
        // and "alt" below shows it was cut short.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Runner().Running(), 60000);
        // What was written stays; the rest is untouched; no error box.
        QCOMPARE(form->Edit(Field::Edit_mue_BinVert)->text(), QString("500000"));
        QCOMPARE(form->Edit(Field::Edit_BinFnpkErg)->text(), QString("alt"));
        QCOMPARE(form->Edit(Field::Edit_PoissonErg)->text(), QString("alt"));
        for (const auto& e : events) QVERIFY2(e.rfind("Fehler", 0) != 0, e.c_str());
        QTRY_VERIFY(Progress() == nullptr || !Progress()->isVisible());
    }

    void escapeStopsTheRunBeforeTheDialogIsUp()
    {
        MakeLong(*form);
        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Space);
        QVERIFY(form->Runner().Running());
        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Runner().Running(), 60000);  // a guard against a hang only
        QCOMPARE(form->Edit(Field::Edit_BinFnpkErg)->text(), QString());
        QCOMPARE(form->Edit(Field::Edit_PoissonErg)->text(), QString());
    }

    // A run that ends before its half second shows no progress dialog at all
    // (the dialog is watched for being shown, not looked at afterwards).
    void aShortRunShowsNoProgress()
    {
        int shown = 0;
        ShowWatch watch(shown);
        qApp->installEventFilter(&watch);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(!form->Runner().Running());
        const qint64 took = clock.elapsed();
        qApp->removeEventFilter(&watch);
        // The last initial result, 1 - e^(-0,4) (tests/initial_results.h).
        QCOMPARE(form->Edit(Field::Edit_ExpoFxLambdaErg)->text(), QString("0,329679953964"));
        // Only a run seen to end within the half second is short: on a
        // machine slow enough to take longer, the dialog rightly comes up.
        if (took >= 500) QSKIP("the initial run took longer than the progress dialog's half second here");
        QCOMPARE(shown, 0);
    }

    // The trap: about 10^9 refused terms below the support. The run shows
    // HypGeoVert's box and one for the whole run of refusals, and goes on.
    void refusalStormsEndWithTwoBoxes_data()
    {
        QTest::addColumn<QString>("N");
        QTest::addColumn<QString>("M");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("k");
        QTest::newRow("trap") << "1000000001"
                              << "1000000000"
                              << "1000000000"
                              << "999999998";
        QTest::newRow("3969 terms") << "6718"
                                    << "4089"
                                    << "6598"
                                    << "4025";
    }
    void refusalStormsEndWithTwoBoxes()
    {
        QFETCH(QString, N);
        QFETCH(QString, M);
        QFETCH(QString, n);
        QFETCH(QString, k);
        SetHypergeometric(N, M, n, k);
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Runner().Running(), 30000);
        int boxes = 0;
        for (const auto& e : events) boxes += e.rfind("Meldung: ", 0) == 0 ? 1 : 0;
        QVERIFY(boxes <= 2);
        // The last initial result, 1 - e^(-0,4) (tests/initial_results.h).
        QCOMPARE(form->Edit(Field::Edit_ExpoFxLambdaErg)->text(), QString("0,329679953964"));
    }

    // With the real boxes: while one is open the progress dialog stays away,
    // also for the error box at the end of the run, however long they stay.
    void noProgressDialogWhileABoxIsOpen()
    {
        InstallMessageBoxes("Rechner");
        form->Edit(Field::Edit_kHyp)->setText("31");           // two boxes
        form->Edit(Field::Edit_SigmNormalVert)->setText("0");  // and the error box
        bool progressWithBox = false;
        int boxesClosed = 0;
        QTimer watch;
        QElapsedTimer open;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* box = VisibleBox();
            if (box != nullptr && Progress() != nullptr && Progress()->isVisible()) progressWithBox = true;
            if (box == nullptr) {
                open.invalidate();
                return;
            }
            if (!open.isValid()) open.start();
            if (open.elapsed() > 800) {  // well past the dialog's half second
                QTest::keyClick(box, Qt::Key_Return);
                ++boxesClosed;
                open.invalidate();
            }
        });
        watch.start();
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Runner().Running(), 20000);
        watch.stop();
        QCOMPARE(boxesClosed, 3);
        QVERIFY(!progressWithBox);
        QVERIFY(Progress() == nullptr || !Progress()->isVisible());
    }

    // Closing the window while a box of the run is open ends the run and the
    // box with it (the program, whose last window it was, then ends).
    void closingTheWindowWhileABoxIsOpen()
    {
        InstallMessageBoxes("Rechner");
        SetHypergeometric("1000000001", "1000000000", "1000000000", "999999998");
        // The box runs its own event loop: the window is closed from within.
        bool closed = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!closed && VisibleBox() != nullptr) closed = form->close();
        });
        watch.start();
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(closed);
        QTRY_VERIFY(!form->Runner().Running());
        QVERIFY(VisibleBox() == nullptr);
        QCOMPARE(form->Edit(Field::Edit_HypoFMNnkErg)->text(), QString());
    }

    // No thread for the run: the run is refused in the error box, nothing is
    // written, and the window takes input again. No thread for its helpers:
    // the same results, a little later.
    void refusedThreadsLeaveTheWindowUsable()
    {
        const struct {
            int allowed;
            std::vector<std::string> events;
        } cases[] = {
            {0,
             {"Fehler: Die Berechnung kann nicht beginnen: Das System gibt dem Programm keinen weiteren "
              "Thread. "
              "Schließen Sie andere Programme und versuchen Sie es noch einmal."_cp1252}},
            {1, test::kInitialResults},
        };
        for (const auto& c : cases) {
            events.clear();
            ScopedThreadStartLimit limit(c.allowed);
            QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
            QTRY_VERIFY(!form->Runner().Running());
            QTRY_COMPARE(events.size(), c.events.size());
            QCOMPARE(events, c.events);
            form->Edit(Field::Edit_n_BinVert)->setFocus();
            form->Edit(Field::Edit_n_BinVert)->selectAll();
            QTest::keyClicks(form->Edit(Field::Edit_n_BinVert), "21");
            QCOMPARE(form->Edit(Field::Edit_n_BinVert)->text(), QString("21"));
            form->Edit(Field::Edit_n_BinVert)->setText("20");
        }
    }

    void closingTheWindowDuringARunEndsItAtOnce()
    {
        MakeLong(*form);
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(!form->Edit(Field::Edit_mue_BinVert)->text().isEmpty());
        // C(10^6, 499004) / 2^(10^6), by mpmath at 60 digits.
        QTRY_COMPARE(form->Edit(Field::Edit_BinBnpkErg)->text(),
                     QString("0,000109720074848"));  // into the long sum
        QVERIFY(form->close());
        form.reset();  // waits for the run to stop
        // It stopped inside the sum of half a million terms: the sum's field
        // was never written.
        for (const auto& e : events) QVERIFY2(e.rfind("Edit_BinFnpkErg=", 0) != 0, e.c_str());
    }
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"

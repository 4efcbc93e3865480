// SPDX-License-Identifier: GPL-3.0-or-later
// A long calculation in the window: the window stays alive, takes no input,
// shows its progress after half a second, and stops on "Abbrechen", Escape or
// closing, leaving what was written.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "common/meldung.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/errors.h"
#include "run/calculation_run.h"
#include "run/fields.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"

using namespace kalmira;

namespace {

// n = 1000000, k = 500000: the cumulative binomial takes minutes.
void MakeLong(TForm1& form)
{
    form.Edit_n_BinVert->setText("1000000");
    form.Edit_k_BinVert->setText("500000");
    form.Edit_p_BinVert->setText("0,001");
}

// The same run as the window's, on a plain map of fields, recorded.
class RecordingFields : public FieldTexts {
public:
    explicit RecordingFields(const TForm1& form, std::vector<std::string>& log) : events(log)
    {
        for (const auto& f : kParameterFields)
            texts[std::string(f.name)] =
                Cp1252FromQString(form.findChild<TEdit*>(QString::fromLatin1(f.name.data(), f.name.size()))->text());
    }
    std::string Text(std::string_view field) const override { return texts.at(std::string(field)); }
    void SetText(std::string_view field, const std::string& text) override
    {
        events.push_back(std::string(field) + "=" + text);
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

private slots:
    void init()
    {
        SetDecimalSeparator(',');
        events.clear();
        meldungSink = std::make_unique<ScopedMeldungSink>([this](const std::string& t) { events.push_back("Meldung: " + t); });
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
        meldungSink.reset();
        SetErrorBoxSink(nullptr);
    }

    void writesAndBoxesComeInThePlainRunsOrder()
    {
        form->Edit_kHyp->setText("31");         // two boxes in the middle of the run
        form->Edit_SigmNormalVert->setText("0");  // and an error at the end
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
        form->Edit_BinFnpkErg->setText("alt");
        form->Edit_PoissonErg->setText("alt");
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QVERIFY(form->Runner().Running());
        QTRY_VERIFY(Progress() != nullptr && Progress()->isVisible());
        QVERIFY(clock.elapsed() >= 450);
        QCOMPARE(Progress()->labelText(), QString("Berechnung läuft …"));
        auto* abbrechen = Progress()->findChild<QPushButton*>();
        QCOMPARE(abbrechen->text(), QString("Abbrechen"));
        QTRY_VERIFY(Progress()->value() >= 0);

        // The window takes no input meanwhile: no typing, no second run.
        QTest::keyClicks(form->Edit_n_BinVert, "9");
        QCOMPARE(form->Edit_n_BinVert->text(), QString("1000000"));

        clock.restart();
        abbrechen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Runner().Running(), 2000);
        QVERIFY(clock.elapsed() < 1000);
        // What was written stays; the rest is untouched; no error box.
        QCOMPARE(form->Edit_mue_BinVert->text(), QString("1000"));
        QCOMPARE(form->Edit_BinFnpkErg->text(), QString("alt"));
        QCOMPARE(form->Edit_PoissonErg->text(), QString("alt"));
        for (const auto& e : events)
            QVERIFY2(e.rfind("Fehler", 0) != 0, e.c_str());
        QTRY_VERIFY(Progress() == nullptr || !Progress()->isVisible());
    }

    void escapeStopsTheRunBeforeTheDialogIsUp()
    {
        MakeLong(*form);
        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Space);
        QVERIFY(form->Runner().Running());
        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Runner().Running(), 2000);
        QCOMPARE(form->Edit_PoissonErg->text(), QString());
    }

    void closingTheWindowDuringARunEndsItAtOnce()
    {
        MakeLong(*form);
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(!form->Edit_mue_BinVert->text().isEmpty());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(form->close());
        form.reset();  // waits for the run to stop
        QVERIFY(clock.elapsed() < 1000);
    }
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"

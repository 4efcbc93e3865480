// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a new user meets it: layout, texts, fonts, colours, tab
// order, Enter chains and the wiring of the button.
#define QTEST_QPA_MOUSE_HANDLING
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "common/meldung.h"
#include "initial_results.h"
#include "numbertext/decimal_separator.h"
#include "parameter_field_kinds.h"
#include "window/UHauptfenster.h"
#include "window/event_handler.h"
#include "window/qt_text.h"
#include "window_geometry_rules.h"
#include "window_layout_table.h"
#include "window_test_support.h"

using namespace kalmira;

namespace {

using test::ControlRow;
using test::kControls;

// Gives the family that everyControl expects for a face named in the table: "MS Serif" and
// "Symbol" become Liberation Serif, and any other name falls through to Liberation Sans.
QString FreeFace(const QString& face)
{
    if (face == "MS Serif" || face == "Symbol") return "Liberation Serif";
    return "Liberation Sans";
}

// The shared sequence as QStrings, so that its entries compare directly with what Focused()
// returns.
const QStringList kTabSequence = [] {
    QStringList names;
    // The test:: prefix is needed here, because the bare name already means the list being
    // initialised.
    for (const std::string& name : test::kTabSequence) names << QString::fromStdString(name);
    return names;
}();

}  // namespace

// QtTest calls init before and cleanup after each test function, and again for each data row, so
// every test starts with a new window and empty records. A slot ending in _data supplies the rows
// for the slot of the same name without that ending.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<test::RecordedBoxes> boxes;

    // Object name of the widget with the focus. "(none)" stands in for a null focus widget, so a
    // lost focus shows as a readable mismatch instead of a crash.
    QString Focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "(none)";
    }
    // Looks a field up by object name at any depth below the window. The result is null for an
    // unknown name or a control that is not a TEdit, and the tests use it unchecked, so names must
    // match exactly.
    TEdit* Field(const char* name) const { return form->findChild<TEdit*>(name); }

private slots:
    void init()
    {
        // Set before the window exists, so the comma holds from its construction on; the expected
        // texts below, such as "0,655641585696", are written with it.
        SetDecimalSeparator(',');
        // Created before the window and destroyed after it, so the recorder's lifetime covers the
        // window's whole life.
        boxes = std::make_unique<test::RecordedBoxes>();
        form = std::make_unique<TForm1>();
        // The focus checks need an active window, since QApplication::focusWidget() is null
        // without one. When this fails in init, QtTest does not run the test function.
        QVERIFY(test::ShowActive(*form));
    }

    void cleanup()
    {
        // The window must go first. Left to the destructor, the members would die in reverse order
        // of declaration, the recorder before the window.
        form.reset();
        boxes.reset();
    }

    void windowItself()
    {
        QCOMPARE(form->windowTitle(), QString("   Kalmira 2019   "));
        // Form1 has to follow along to the window that init has just built, not keep pointing to
        // that of an earlier test.
        QCOMPARE(Form1, form.get());
        QCOMPARE(form->ClientArea()->size(), QSize(889, 729));
        // White is the form's own colour; the controls inside it are light blue, which
        // everyControl checks.
        QCOMPARE(form->palette().color(QPalette::Window), QColor(255, 255, 255));
        QCOMPARE(Focused(), QString("Btn_Berechne_Verteilungen"));
        // The free faces are really there (installed by the setup).
        QCOMPARE(QFontInfo(form->Edit(Field::Edit_n_BinVert)->font()).family(), QString("Liberation Sans"));
        // QFontInfo reports the family the font system really matched. The font().family() used in
        // everyControl returns just the name asked for and would pass even with the face not
        // installed.
        QCOMPARE(QFontInfo(form->Btn_Berechne_Verteilungen->font()).family(), QString("Liberation Serif"));
    }

    void everyControl()
    {
        // The window has exactly the controls of the table, no more, no fewer
        // (Qt's own helpers, named "qt_...", aside).
        QStringList present;
        // findChildren searches all depths, so controls inside the group boxes are collected too.
        // A widget without an object name is passed over.
        for (const QWidget* w : form->ClientArea()->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) present << w->objectName();
        QStringList expected;
        for (const ControlRow& row : kControls) expected << row.name;
        // Both lists are sorted because the order of the children need not be that of the table.
        // Duplicates survive sorting, so a name used twice still makes the lists differ.
        present.sort();
        expected.sort();
        QCOMPARE(present, expected);
        // The fixed number catches a control that vanished from the window and the table together,
        // which the comparison of the lists cannot see.
        QCOMPARE(present.size(), 75);

        for (const ControlRow& row : kControls) {
            QWidget* w = form->findChild<QWidget*>(row.name);
            QVERIFY2(w != nullptr, row.name);
            const QString kind = row.kind;
            // Prefix for every message below: the QVERIFY2 lines do not show the loop's row, and
            // the first failure ends the test.
            const QString where = QString(row.name) + ": ";
            // QWidget::geometry() counts from the parent's corner, so left and top in the table
            // are relative to the enclosing group, not to the window.
            QVERIFY2(w->geometry() == QRect(row.left, row.top, row.width, row.height),
                     qPrintable(where + "geometry"));
            // An empty parent name in the table means that the control sits directly on the client
            // area.
            QVERIFY2(row.parent[0] == '\0' ? w->parentWidget() == form->ClientArea()
                                           : w->parentWidget()->objectName() == row.parent,
                     qPrintable(where + "parent"));
            const QString face = row.face;
            QVERIFY2(w->font().family() == FreeFace(face), qPrintable(where + "font " + w->font().family()));
            QVERIFY2(w->font().pixelSize() == row.pixels, qPrintable(where + "pixel size"));
            QVERIFY2(w->font().bold(), qPrintable(where + "bold"));
            // Stays empty for a control that is none of the four types below, so the row of such a
            // control must have an empty text.
            QString text;
            if (auto* group = qobject_cast<TGroupBox*>(w))
                text = group->Caption();
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                text = edit->text();
            else if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            else if (auto* button = qobject_cast<QPushButton*>(w))
                text = button->text();
            // Qt draws the Symbol captions' Greek with the free faces.
            const std::string shown = face == "Symbol" ? test::ShownInGreek(row.text) : row.text;
            QVERIFY2(text == QString::fromStdString(shown), qPrintable(where + "text " + text));

            // Everything inside the outer box shows its light blue.
            QVERIFY2(w->palette().color(QPalette::Window) == QColor(244, 250, 255),
                     qPrintable(where + "colour"));
            // Base is the background of the text area and Window that of the surroundings, so a
            // field must pass both the light blue check above and one of the next two.
            if (kind == "param")
                QVERIFY2(w->palette().color(QPalette::Base) == QColor(255, 255, 255),
                         qPrintable(where + "white"));
            if (kind == "readout" || kind == "readonly")
                QVERIFY2(w->palette().color(QPalette::Base) == QColor(255, 251, 240),
                         qPrintable(where + "cream"));
            if (kind == "label") QVERIFY2(w->autoFillBackground(), qPrintable(where + "opaque"));
            if (kind == "panel") QVERIFY2(!w->autoFillBackground(), qPrintable(where + "parent colour"));
            // This separates the two cream kinds: a "readout" field must not be read-only,
            // although it shows a result, while a "readonly" one must be.
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                QVERIFY2(edit->isReadOnly() == (kind == "readonly"), qPrintable(where + "read-only"));
            const bool stop = kind == "param" || kind == "readout" || kind == "readonly" || kind == "button";
            // The focus policy is a bit mask, so the Tab bit is tested alone: Qt::StrongFocus is
            // 11 and 11 & 1 gives a stop, Qt::ClickFocus is 2 and 2 & 1 gives none.
            QVERIFY2(((w->focusPolicy() & Qt::TabFocus) != 0) == stop, qPrintable(where + "tab stop"));
        }
    }

    // The geometry the window really has keeps the layout's rules
    // (window_geometry_rules.h).
    void layoutKeepsItsRules()
    {
        // Filled from the live widgets, with just name, kind and parent taken from the table, so
        // the rules judge what Qt laid out and not the table's own numbers.
        std::vector<test::PlacedControl> placed;
        for (const ControlRow& row : kControls) {
            const QWidget* w = form->findChild<QWidget*>(row.name);
            QVERIFY2(w != nullptr, row.name);
            const QRect g = w->geometry();
            placed.push_back({row.name, row.kind, row.parent, g.x(), g.y(), g.width(), g.height()});
        }
        const QSize client = form->ClientArea()->size();
        const std::vector<std::string> broken =
            test::LayoutRuleViolations(placed, test::kTabSequence, client.width(), client.height());
        QString said;
        // All broken rules are joined into one message, so a single run shows every one of them.
        for (const std::string& line : broken) said += QString::fromStdString(line) + "; ";
        QVERIFY2(broken.empty(), qPrintable(said));
    }

    void tabSequenceBothWays()
    {
        QCOMPARE(Focused(), kTabSequence.first());
        // The loop runs one step past the last index. With n stops, press n is made on the last
        // one and n % n = 0 expects the first again, which proves that the sequence wraps.
        for (qsizetype i = 1; i <= kTabSequence.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(Focused(), kTabSequence[i % kTabSequence.size()]);
        }
        // The focus is back on the first stop here, so the first step backwards must wrap to the
        // last one; the loop then ends at index 0.
        for (qsizetype i = kTabSequence.size() - 1; i >= 0; --i) {
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(Focused(), kTabSequence[i]);
        }
        // Both rounds left every field with its initial text, and none of these may be refused on
        // leaving.
        QVERIFY(boxes->meldungen.empty());
    }

    void enterChainsThroughEachGroup_data()
    {
        // Each row lists a group's parameter fields in the order Enter visits them, then the one
        // result field where the chain ends.
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("binomial") << QStringList{"Edit_n_BinVert", "Edit_p_BinVert", "Edit_k_BinVert",
                                                 "Edit_mue_BinVert"};
        QTest::newRow("hypergeometric")
            << QStringList{"Edit_NGross_Hyp", "Edit_M_Hyp", "Edit_nHyp", "Edit_kHyp", "Edit_HypergeoErg"};
        QTest::newRow("Poisson") << QStringList{"Edit_MuePoisson", "Edit_kPoisson", "Edit_PoissonErg"};
        QTest::newRow("geometric") << QStringList{"Edit_p_GeoVert", "Edit_k_GeoVert", "Edit_GeometrErg"};
        QTest::newRow("normal") << QStringList{"Edit_xNormalVert", "Edit_MueNormalVert",
                                               "Edit_SigmNormalVert", "Edit_NormalvertErg"};
        QTest::newRow("exponential") << QStringList{"Edit_LambdaExpoVert", "Edit_xExpoVert",
                                                    "Edit_ExponentialErg"};
    }

    void enterChainsThroughEachGroup()
    {
        QFETCH(QStringList, chain);
        // The bytes behind qPrintable live until the end of the statement, which is enough because
        // Field uses the name within the call.
        TEdit* last = Field(qPrintable(chain.last()));
        // Gives the result field something to select; in an empty field, selected and unselected
        // text would look the same.
        last->setText("x");
        Field(qPrintable(chain.first()))->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 1; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(Focused(), chain[i]);
        }
        // The read-out field at the end has its whole text selected and keeps
        // the focus on Enter.
        QCOMPARE(last->selectedText(), QString("x"));
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(Focused(), chain.last());
    }

    // For the arrow keys the button and the groups form a ring: Right leads from the button to the
    // first group, Left to the last one, and Down from there to the button again.
    void arrowsOnTheButtonVisitTheGroups()
    {
        QWidget* button = form->Btn_Berechne_Verteilungen;
        QTest::keyClick(button, Qt::Key_Right);
        QCOMPARE(Focused(), QString("GroupBoxBinVert"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(Focused(), QString("Edit_n_BinVert"));
        // Tab has moved the focus into the group, so it is put back before the way to the left is
        // tried.
        form->Btn_Berechne_Verteilungen->setFocus();
        QTest::keyClick(button, Qt::Key_Left);
        QCOMPARE(Focused(), QString("GroupBoxExponentialVert"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(Focused(), QString("Btn_Berechne_Verteilungen"));
    }

    // Each parameter field filters keys and checks its text on leaving as its
    // kind asks: integers take digits only, positive reals a decimal comma as
    // well, signed reals a minus too; an integer field refuses "1,5" on
    // leaving, a real field takes it.
    void eachParameterFieldFiltersAndChecksByItsKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");        // what "-1.5x" leaves
        QTest::addColumn<bool>("refusesOneFive");  // "1,5" kept back on leaving
        // The expectations follow from the kind alone, so a further field needs nothing more than
        // its row in kParameterFieldKinds.
        for (const test::ParameterFieldKind& row : test::kParameterFieldKinds)
            QTest::newRow(row.name) << QString(row.name) << QString(test::WhatTypingLeaves(row.kind))
                                    << test::RefusesOneFive(row.kind);
    }

    void eachParameterFieldFiltersAndChecksByItsKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, refusesOneFive);
        TEdit* field = Field(qPrintable(name));
        field->setFocus(Qt::TabFocusReason);
        // The field starts with an initial text, which would otherwise mix with the typed one.
        field->clear();
        QTest::keyClicks(field, "-1.5x");
        QCOMPARE(field->text(), typed);

        // setText sends no key events and so passes by the key filter. That is how a comma gets
        // into an integer field, leaving the check on leaving as the one thing tested here.
        field->setText("1,5");
        QTest::keyClick(field, Qt::Key_Tab);
        if (refusesOneFive) {
            // Positions count from 1: in "1,5" the comma is the second character. The focus must
            // also stay in the refused field.
            QCOMPARE(boxes->meldungen, std::vector<std::string>{"Fehler an der Position 2"});
            QCOMPARE(Focused(), name);
        } else {
            QVERIFY(boxes->meldungen.empty());
            QVERIFY(Focused() != name);
        }
    }

    void readOutFieldsTakeTypingExceptTheTwoReadOnlyOnes()
    {
        Field("Edit_BinBnpkErg")->setFocus();
        QTest::keyClicks(Field("Edit_BinBnpkErg"), "abc");
        QCOMPARE(Field("Edit_BinBnpkErg")->text(), QString());
        Field("Edit_PoissonErg")->setFocus();
        // The text mixes letters, a blank, a minus and a point, which shows that no parameter
        // filter works on a result field.
        QTest::keyClicks(Field("Edit_PoissonErg"), "Abc -.1");
        QCOMPARE(Field("Edit_PoissonErg")->text(), QString("Abc -.1"));
    }

    void startFillsAllFourteenFieldsAsTheCommandLineDoes()
    {
        QProcess calc;
        // The separator is the same as the one set in init, so both sides write their numbers
        // alike.
        calc.start(KALMIRA_CALC, {"--sep=,"});
        QVERIFY(calc.waitForFinished(10000));
        const QStringList lines =
            QString::fromUtf8(calc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Must come before the loop, which uses the line number as index into kInitialResults.
        // Empty parts were skipped above, so the final line break does not count as a line.
        QCOMPARE(lines.size(), 14);
        // The command line runs the same code as the window: its lines are
        // held to the independently checked results first.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], QString::fromStdString(test::kInitialResults[static_cast<std::size_t>(i)]));

        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Return);
        // QTRY_VERIFY keeps processing events while it waits, so a run that outlasts the key press
        // can finish before the fields are read.
        QTRY_VERIFY(!form->Runner().Running());
        for (const QString& line : lines) {
            // A line is a field name, "=" and the text: "Edit_mue_BinVert=14" gives the field
            // Edit_mue_BinVert and "14". The second section call takes everything after the first
            // "=".
            const QString name = line.section('=', 0, 0);
            QCOMPARE(Field(qPrintable(name))->text(), line.section('=', 1));
        }
        QVERIFY(boxes->meldungen.empty());
        QVERIFY(boxes->errorBoxes.empty());
    }

    // 14 = 20 * 0,7, the initial texts' mean.
    void spaceAndClickPressTheButton()
    {
        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Space);
        QTRY_COMPARE(Field("Edit_mue_BinVert")->text(), QString("14"));
        QTRY_VERIFY(!form->Runner().Running());
        // Without clearing, the 14 of the first run would satisfy the check after the click, even
        // if the click did nothing. The wait before it keeps the two runs apart.
        Field("Edit_mue_BinVert")->clear();
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_COMPARE(Field("Edit_mue_BinVert")->text(), QString("14"));
        QTRY_VERIFY(!form->Runner().Running());
    }

    void aRunStoppedByAnErrorLeavesTheLaterFields()
    {
        // The marker tells a field that the run left alone from one that it wrote or cleared.
        for (const char* name :
             {"Edit_NormalvertErg", "Edit_PhiNormalVErg", "Edit_ExponentialErg", "Edit_ExpoFxLambdaErg"})
            Field(name)->setText("alt");
        // A zero for sigma makes the density of the normal distribution divide by zero. The field
        // never has the focus, so no check on leaving comes in between.
        Field("Edit_SigmNormalVert")->setText("0");
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(!form->Runner().Running());
        QCOMPARE(boxes->errorBoxes.size(), std::size_t{1});
        // The recorded text is in Windows-1252 and has to be converted before it can be compared
        // with a QString.
        QCOMPARE(QStringFromCp1252(boxes->errorBoxes[0]), QString("Gleitkommadivision durch Null."));
        // The initial texts' P(X <= 35) at p = 0,03 (tests/initial_results.h).
        QCOMPARE(Field("Edit_GeoFpkErg")->text(), QString("0,655641585696"));
        // The two exponential fields keep the marker too, although their own parameters are still
        // the initial ones: the error ends the whole run, not just its group.
        for (const char* name :
             {"Edit_NormalvertErg", "Edit_PhiNormalVErg", "Edit_ExponentialErg", "Edit_ExpoFxLambdaErg"})
            QCOMPARE(Field(name)->text(), QString("alt"));
    }

    void aClickOnStartFromABadFieldRunsNothing()
    {
        // The conversion alone would take "5," as 5 (ReellAusText in tests/number_texts_test.cpp),
        // so it is the field's own check on leaving that must stop the click.
        Field("Edit_p_BinVert")->setText("5,");
        Field("Edit_p_BinVert")->setFocus(Qt::TabFocusReason);
        // With the define at the top, QtTest sends the click through the window instead of
        // straight to the button, so the focus change happens as with a real mouse.
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QCOMPARE(boxes->meldungen, std::vector<std::string>{"Fehler an der Position 2"});
        QCOMPARE(Focused(), QString("Edit_p_BinVert"));
        QVERIFY(!form->Runner().Running());
        // The result field is empty in a new window and must still be so.
        QCOMPARE(Field("Edit_mue_BinVert")->text(), QString());
    }

    void scrollBarsInsteadOfStretching()
    {
        const QRect before = form->Btn_Berechne_Verteilungen->geometry();
        auto* scroller = form->findChild<QAbstractScrollArea*>();
        QVERIFY(scroller != nullptr);
        form->resize(400, 300);
        // A window system may carry out a resize later, so the size and the scroll bars are waited
        // for.
        QTRY_COMPARE(form->size(), QSize(400, 300));
        QTRY_VERIFY(scroller->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(scroller->verticalScrollBar()->isVisible());
        QCOMPARE(form->ClientArea()->size(), QSize(889, 729));
        // The geometry is relative to the parent, so scrolling would not change it; a difference
        // here would mean that the layout itself moved or stretched.
        QCOMPARE(form->Btn_Berechne_Verteilungen->geometry(), before);
    }

    // What a screen reader gets: every field by its caption and group (a
    // result as such), the groups as groups by their captions, the button
    // as the word "Start"; each field labelled by the caption beside it.
    void screenReadersHearEveryControl()
    {
        const struct {
            const char* control;
            QAccessible::Role role;
            const char* name;     // UTF-8
            const char* caption;  // the caption labelling it, as shown (UTF-8); nullptr: none
        } rows[] = {
            {"GroupBox_Verteilungen", QAccessible::Grouping, "Verteilungen", nullptr},
            {"GroupBoxBinVert", QAccessible::Grouping, "Binomialverteilung", nullptr},
            {"GroupBoxHyperGeo", QAccessible::Grouping, "Hypergeometrische Verteilung", nullptr},
            {"GroupBoxPoissonVert", QAccessible::Grouping, "Poissonverteilung", nullptr},
            {"GroupBoxGeometrischeV", QAccessible::Grouping, "Geometrische Verteilung", nullptr},
            {"GroupBoxNormalVert", QAccessible::Grouping, "Normalverteilung", nullptr},
            {"GroupBoxExponentialVert", QAccessible::Grouping, "Exponentialverteilung", nullptr},
            {"Btn_Berechne_Verteilungen", QAccessible::Button, "Start", nullptr},
            {"Edit_n_BinVert", QAccessible::EditableText, "n, Binomialverteilung", "n ="},
            {"Edit_p_BinVert", QAccessible::EditableText, "p, Binomialverteilung", "p ="},
            {"Edit_k_BinVert", QAccessible::EditableText, "k, Binomialverteilung", "k ="},
            {"Edit_mue_BinVert", QAccessible::EditableText, "Erwartungswert μ, Binomialverteilung, Ergebnis",
             "μ ="},
            {"Edit_sigma_BinVert", QAccessible::EditableText,
             "Standardabweichung σ, Binomialverteilung, Ergebnis", "σ ="},
            {"Edit_BinBnpkErg", QAccessible::EditableText, "P(X = k), Binomialverteilung, Ergebnis",
             "B(n;p;k) ="},
            {"Edit_BinFnpkErg", QAccessible::EditableText, "P(X ≤ k), Binomialverteilung, Ergebnis",
             "P(X<=k) ="},
            {"Edit_NGross_Hyp", QAccessible::EditableText, "N, Hypergeometrische Verteilung", "N ="},
            {"Edit_M_Hyp", QAccessible::EditableText, "M, Hypergeometrische Verteilung", "M="},
            {"Edit_nHyp", QAccessible::EditableText, "n, Hypergeometrische Verteilung", "nHyp="},
            {"Edit_kHyp", QAccessible::EditableText, "k, Hypergeometrische Verteilung", "kHyp="},
            {"Edit_HypergeoErg", QAccessible::EditableText,
             "P(X = k), Hypergeometrische Verteilung, Ergebnis", "Phypgeo = "},
            {"Edit_HypoFMNnkErg", QAccessible::EditableText,
             "P(X ≤ k), Hypergeometrische Verteilung, Ergebnis", "P(X<=k) ="},
            {"Edit_MuePoisson", QAccessible::EditableText, "λ, Poissonverteilung", "λ ="},
            {"Edit_kPoisson", QAccessible::EditableText, "k, Poissonverteilung", "k ="},
            {"Edit_PoissonErg", QAccessible::EditableText, "P(X = k), Poissonverteilung, Ergebnis",
             "Ppoiss = "},
            {"Edit_PoissFmuekErg", QAccessible::EditableText, "P(X ≤ k), Poissonverteilung, Ergebnis",
             "P(X<=k) ="},
            {"Edit_p_GeoVert", QAccessible::EditableText, "p, Geometrische Verteilung", "p ="},
            {"Edit_k_GeoVert", QAccessible::EditableText, "k, Geometrische Verteilung", "k ="},
            {"Edit_GeometrErg", QAccessible::EditableText, "P(X = k), Geometrische Verteilung, Ergebnis",
             "Pgeo ="},
            {"Edit_GeoFpkErg", QAccessible::EditableText, "P(X ≤ k), Geometrische Verteilung, Ergebnis",
             "P(X<=k) ="},
            {"Edit_xNormalVert", QAccessible::EditableText, "x, Normalverteilung", "x = "},
            {"Edit_MueNormalVert", QAccessible::EditableText, "μ, Normalverteilung", "μ ="},
            {"Edit_SigmNormalVert", QAccessible::EditableText, "σ, Normalverteilung", "σ ="},
            {"Edit_NormalvertErg", QAccessible::EditableText, "Dichte φ(x), Normalverteilung, Ergebnis",
             "(x) = "},
            {"Edit_PhiNormalVErg", QAccessible::EditableText, "Φ(x) = P(X ≤ x), Normalverteilung, Ergebnis",
             "(x) = P(X<=x) ="},
            {"Edit_LambdaExpoVert", QAccessible::EditableText, "λ, Exponentialverteilung", "λ ="},
            {"Edit_xExpoVert", QAccessible::EditableText, "x, Exponentialverteilung", "x ="},
            {"Edit_ExponentialErg", QAccessible::EditableText, "Dichte f(x), Exponentialverteilung, Ergebnis",
             "Pexp = "},
            {"Edit_ExpoFxLambdaErg", QAccessible::EditableText, "P(X ≤ x), Exponentialverteilung, Ergebnis",
             "P(X<=x) ="},
        };
        int fields = 0;
        for (const auto& row : rows) {
            auto* widget = form->findChild<QWidget*>(row.control);
            QVERIFY2(widget != nullptr, row.control);
            // Qt keeps and owns the interface, so it must not be deleted here.
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(spoken != nullptr, row.control);
            QCOMPARE(spoken->role(), row.role);
            // The spoken name is a text of its own, not the caption: the field beside "Phypgeo = "
            // is heard as "P(X = k), Hypergeometrische Verteilung, Ergebnis".
            QCOMPARE(spoken->text(QAccessible::Name), QString::fromUtf8(row.name));
            if (row.caption == nullptr) continue;
            ++fields;
            // Pairs (other, relation): the other object is the label of this one.
            const auto labels = spoken->relations(QAccessible::Label);
            // Exactly one label is wanted; checking the count first also keeps labels.first() from
            // being called on an empty list.
            QCOMPARE(labels.size(), 1);
            auto* caption = qobject_cast<QLabel*>(labels.first().first->object());
            QVERIFY2(caption != nullptr, row.control);
            QCOMPARE(caption->text(), QString::fromUtf8(row.caption));
        }
        // The 16 parameter and 14 result fields. A row that lost its caption would skip the label
        // checks unnoticed without this count.
        QCOMPARE(fields, 30);
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

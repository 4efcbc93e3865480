// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar and what it opens, the fields' tooltips, and the
// toolkit's own texts in German. Run with LC_ALL=C.UTF-8 (tests/CMakeLists.txt),
// where Qt alone would speak English.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "app/help_and_about.h"
#include "app/toolkit_translation.h"
#include "companion/companion_window.h"
#include "numbertext/decimal_separator.h"
#include "window/UHauptfenster.h"
#include "window/menu_bar.h"
#include "window_test_support.h"

using namespace kalmira;

namespace {

QStringList EntryTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

QAction* Entry(const TForm1& form, const char* name)
{
    return form.findChild<QAction*>(name);
}

// The texts of the context menu Qt gives a field, without the "&" and the
// keys; the entry the field pastes through named "edit-paste".
QStringList ContextMenuTexts(QLineEdit& field)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&field, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return {};
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        QString text = action->text().section('\t', 0, 0).remove('&');
        if (action->objectName() == "edit-paste") text += " (edit-paste)";
        texts << text;
    }
    menu->close();
    return texts;
}

}  // namespace

class MainMenuTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<test::RecordedBoxes> boxes;

    QMenu* MenuTitled(const QString& title) const
    {
        for (QAction* action : form->MenuBar()->actions())
            if (action->text() == title) return action->menu();
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Where the toolkit's German is installed by the setup, it must load.
        QVERIFY(InstallToolkitTranslation(*QApplication::instance()));
    }

    void init()
    {
        SetDecimalSeparator(',');
        boxes = std::make_unique<test::RecordedBoxes>();
        form = std::make_unique<TForm1>();
        WireApplicationCommands(*form);
        QVERIFY(test::ShowActive(*form));
    }

    void cleanup()
    {
        form.reset();
        boxes.reset();
    }

    // The menus and their entries as the window shows them (by hand from the
    // conventions of German desktop programs); the form below the menu bar
    // keeps its size, so no scroll bar appears.
    void menuBarAboveTheUnchangedForm()
    {
        QMenuBar* bar = form->MenuBar();
        QVERIFY(bar != nullptr);
        QStringList titles;
        for (QAction* action : bar->actions()) titles << action->text();
        QCOMPARE(titles, (QStringList{"&Datei", "&Bearbeiten", "&Hilfe"}));
        QCOMPARE(
            EntryTexts(*MenuTitled("&Datei")),
            (QStringList{"&Tabelle und Diagramm …\tStrg+T", "Ergebnisse &kopieren", "&Beenden\tStrg+Q"}));
        QCOMPARE(EntryTexts(*MenuTitled("&Bearbeiten")),
                 (QStringList{"&Rückgängig\tStrg+Z", "&Ausschneiden\tStrg+X", "&Kopieren\tStrg+C",
                              "&Einfügen\tStrg+V", "&Löschen\tEntf", "Alles &auswählen\tStrg+A"}));
        QCOMPARE(EntryTexts(*MenuTitled("&Hilfe")), (QStringList{"&Hilfe\tF1", "Ü&ber Kalmira"}));

        // 889 x 729 is the form's designed client size (main_window_test).
        const int barHeight = bar->height();
        QVERIFY(barHeight > 0);
        QCOMPARE(form->size(), QSize(889, 729 + barHeight));
        QCOMPARE(form->ClientArea()->mapTo(form.get(), QPoint(0, 0)), QPoint(0, barHeight));
        auto* scroller = form->findChild<QScrollArea*>();
        QVERIFY(!scroller->verticalScrollBar()->isVisible());
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    }

    void tooltipsOnTheParameterFields()
    {
        QCOMPARE(form->Edit(Field::Edit_n_BinVert)->toolTip(),
                 QString("n: Anzahl der Versuche, 0 bis 2147483647"));
        QCOMPARE(form->Edit(Field::Edit_nHyp)->toolTip(),
                 QString("nHyp: Anzahl der gezogenen Kugeln (ohne Zurücklegen), 0 bis N"));
        for (const FieldFacts& facts : kFields)
            QCOMPARE(form->Edit(facts.field)->toolTip().isEmpty(), facts.kind == FieldKind::ReadOut);
    }

    // Under LC_ALL=C.UTF-8 the fields' context menu and the save dialog
    // speak German (the texts as qtbase_de has them), and the field still
    // finds its "Einfügen" to paste through its filter.
    void toolkitSpeaksGerman()
    {
        QCOMPARE(QLocale::system().language(), QLocale::C);
        QCOMPARE(ContextMenuTexts(*form->Edit(Field::Edit_n_BinVert)),
                 (QStringList{"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                              "Einfügen (edit-paste)", "Löschen", "Alles auswählen"}));

        QFileDialog dialog(form.get());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList buttons;
        for (QPushButton* button : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
            buttons << button->text().remove('&');
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Abbrechen", "Speichern"}));
        QStringList labels;
        for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
        QVERIFY2(labels.contains("Datei&name:"), qPrintable(labels.join('|')));
    }

    // After one run with the initial texts: every parameter and result, the
    // values from tests/initial_results.h (checked against MPFR there).
    void copyResults()
    {
        QTest::keyClick(form->Btn_Berechne_Verteilungen, Qt::Key_Space);
        QTRY_VERIFY(!form->Runner().Running());
        QApplication::clipboard()->clear();
        Entry(*form, "Menu_CopyResults")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("Binomialverteilung\n"
                                                            "n\t20\n"
                                                            "p\t0,7\n"
                                                            "k\t8\n"
                                                            "Erwartungswert μ\t14\n"
                                                            "Standardabweichung σ\t2,0493902\n"
                                                            "P(X = k)\t0,0038592819309\n"
                                                            "P(X ≤ k)\t0,00513816153512\n"
                                                            "\n"
                                                            "Hypergeometrische Verteilung\n"
                                                            "N\t50\n"
                                                            "M\t30\n"
                                                            "nHyp\t5\n"
                                                            "kHyp\t3\n"
                                                            "P(X = k)\t0,364080877494\n"
                                                            "P(X ≤ k)\t0,674051803885\n"
                                                            "\n"
                                                            "Poissonverteilung\n"
                                                            "λ\t4\n"
                                                            "k\t8\n"
                                                            "P(X = k)\t0,0297701813049\n"
                                                            "P(X ≤ k)\t0,978636565512\n"
                                                            "\n"
                                                            "Geometrische Verteilung\n"
                                                            "p\t0,03\n"
                                                            "k\t35\n"
                                                            "P(X = k)\t0,0106502602362\n"
                                                            "P(X ≤ k)\t0,655641585696\n"
                                                            "\n"
                                                            "Normalverteilung\n"
                                                            "x\t1,5\n"
                                                            "μ\t0,7\n"
                                                            "σ\t2,5\n"
                                                            "Dichte φ(x)\t0,151612210461\n"
                                                            "Φ(x) = P(X ≤ x)\t0,625515834723\n"
                                                            "\n"
                                                            "Exponentialverteilung\n"
                                                            "λ\t0,02\n"
                                                            "x\t20\n"
                                                            "Dichte f(x)\t0,0134064009207\n"
                                                            "P(X ≤ x)\t0,329679953964\n"));
    }

    // Bearbeiten acts on the focused field, pasting through its filter, and
    // offers only what applies.
    void editingEntries()
    {
        TEdit* n = form->Edit(Field::Edit_n_BinVert);
        n->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), n);
        QMenu* edit = MenuTitled("&Bearbeiten");
        Entry(*form, "Menu_SelectAll")->trigger();
        QCOMPARE(n->selectedText(), QString("20"));
        Entry(*form, "Menu_Copy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("20"));
        Entry(*form, "Menu_Cut")->trigger();
        QCOMPARE(n->text(), QString());
        Entry(*form, "Menu_Undo")->trigger();
        QCOMPARE(n->text(), QString("20"));
        QApplication::clipboard()->setText("abc");
        n->setCursorPosition(2);
        Entry(*form, "Menu_Paste")->trigger();
        QCOMPARE(n->text(), QString("20"));
        QApplication::clipboard()->setText("5");
        Entry(*form, "Menu_Paste")->trigger();
        QCOMPARE(n->text(), QString("205"));
        n->setSelection(0, 1);
        Entry(*form, "Menu_Delete")->trigger();
        QCOMPARE(n->text(), QString("05"));

        TEdit* p = form->Edit(Field::Edit_p_BinVert);
        p->setFocus(Qt::OtherFocusReason);
        p->selectAll();
        QApplication::clipboard()->setText("0.25");
        Entry(*form, "Menu_Paste")->trigger();
        QCOMPARE(p->text(), QString("0,25"));

        // On a read-out only copying and selecting; on the button nothing.
        TEdit* result = form->Edit(Field::Edit_BinBnpkErg);
        result->setText("0,5");
        result->setFocus(Qt::OtherFocusReason);
        result->selectAll();
        emit edit->aboutToShow();
        QStringList enabled;
        for (QAction* action : edit->actions())
            if (!action->isSeparator() && action->isEnabled()) enabled << action->objectName();
        QCOMPARE(enabled, (QStringList{"Menu_Copy", "Menu_SelectAll"}));
        form->Btn_Berechne_Verteilungen->setFocus(Qt::OtherFocusReason);
        emit edit->aboutToShow();
        for (QAction* action : edit->actions()) QVERIFY(!action->isEnabled() || action->isSeparator());
        QVERIFY(boxes->meldungen.empty());
    }

    // F1 and the menu entry show the help page, which explains what users
    // asked about.
    void helpPage()
    {
        QTest::keyClick(form.get(), Qt::Key_F1);
        auto* help = form->findChild<QDialog*>("HelpWindow");
        QVERIFY(help != nullptr);
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Kalmira – Hilfe"));
        const QString page = help->findChild<QTextBrowser*>("HelpPage")->toPlainText();
        for (const char* part : {"Binomialverteilung", "Hypergeometrische Verteilung", "Poissonverteilung",
                                 "Geometrische Verteilung", "Normalverteilung", "Exponentialverteilung",
                                 "dieser Versuch wird mitgezählt", "Anzahl aller Kugeln in der Urne",
                                 "Anzahl der markierten Kugeln", "Anzahl der gezogenen Kugeln",
                                 "Anzahl der markierten unter den gezogenen Kugeln", "12 Stellen", "Strg+T",
                                 "F1", "Ergebnisse kopieren", "GPL-3.0-or-later"})
            QVERIFY2(page.contains(QString::fromUtf8(part)), part);
        help->close();
        Entry(*form, "Menu_Help")->trigger();
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(form->findChildren<QDialog*>("HelpWindow").size(), 1);
        help->close();
    }

    // The About box names the version and the licence; window-modal, so it
    // is answered here and never holds the test.
    void aboutBox()
    {
        Entry(*form, "Menu_About")->trigger();
        auto* about = form->findChild<QMessageBox*>("AboutBox");
        QVERIFY(about != nullptr);
        QTRY_VERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QString("Über Kalmira"));
        QVERIFY2(about->text().startsWith("Kalmira " KALMIRA_VERSION "\n"), qPrintable(about->text()));
        QVERIFY(about->text().contains("GPL-3.0-or-later"));
        QCOMPARE(about->windowModality(), Qt::WindowModal);
        QTest::keyClick(about, Qt::Key_Return);
        QTRY_VERIFY(form->findChild<QMessageBox*>("AboutBox") == nullptr);
    }

    // "Tabelle und Diagramm …" opens the window of the group the focus is in.
    void companionOfTheFocusedGroup()
    {
        form->Edit(Field::Edit_kPoisson)->setFocus(Qt::OtherFocusReason);
        Entry(*form, "Menu_Companion")->trigger();
        CompanionWindow* companion = form->findChild<CompanionWindow*>();
        QVERIFY(companion != nullptr);
        QVERIFY(companion->isVisible());
        QCOMPARE(companion->windowTitle(), QString::fromStdString(CompanionTitle(FieldGroup::Poisson)));
        QVERIFY(QTest::qWaitFor([companion] { return !companion->Computing(); }, 60000));
        companion->close();
    }

    void quitClosesTheWindow()
    {
        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(test::ShowActive(*form));
        Entry(*form, "Menu_Quit")->trigger();
        QTRY_VERIFY(!form->isVisible());
    }
};

QTEST_MAIN(MainMenuTest)
#include "main_menu_test.moc"

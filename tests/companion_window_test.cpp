// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Tabelle und Diagramm": opened from a group box's context menu
// and with Ctrl+T in a field, following the group's fields, its refusals in
// the window instead of boxes, copying and saving the table, names for
// screen readers, and the main window's tab chain untouched.
//
// Expected probabilities are exact rationals of the binomial distribution
// with n = 4, p = 1/2: P(X = k) = C(4, k) / 16, so P(X = 1) = 4/16 = 0,25,
// P(X = 2) = 6/16 = 0,375, P(1 <= X <= 3) = 14/16 = 0,875, P(X <= 0) =
// 1/16 = 0,0625; every one has a short exact decimal, which is its 12-digit
// text.
//
// The companion computes on a thread of its own: a test waits for its work
// to end (Computing() false) before it looks, and holds a work where it must
// still be going (HoldCompanionWork), never a time.
#define QTEST_QPA_MOUSE_HANDLING
#include "companion/companion_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>
#include <optional>

#include "common/thread_start.h"
#include "companion/chart_view.h"
#include "companion/table_view.h"
#include "companion_cases.h"
#include "numbertext/decimal_separator.h"
#include "window/UHauptfenster.h"
#include "window/qt_text.h"
#include "window_layout_table.h"
#include "window_test_support.h"

using namespace kalmira;

Q_DECLARE_METATYPE(kalmira::FieldGroup)

class CompanionWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<test::RecordedBoxes> boxes;
    std::optional<HoldCompanionWork> hold;

    CompanionWindow* Companion(FieldGroup group) const
    {
        for (CompanionWindow* c : form->findChildren<CompanionWindow*>())
            if (c->windowTitle() == QString::fromStdString(CompanionTitle(group))) return c;
        return nullptr;
    }
    template <class T>
    static T* Part(CompanionWindow* c, const char* name)
    {
        return c->findChild<T*>(name);
    }
    // The binomial companion with n = 4, p = 0,5 and the table 0..4.
    CompanionWindow* BinomialFourHalf()
    {
        form->Edit(Field::Edit_n_BinVert)->setText("4");
        form->Edit(Field::Edit_p_BinVert)->setText("0,5");
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Binomial);
        Part<QLineEdit>(c, "From")->setText("0");
        Part<QLineEdit>(c, "To")->setText("4");
        Part<QLineEdit>(c, "Step")->setText("1");
        c->Refresh();
        Settle(c);
        return c;
    }
    // Waits for the companion's work to end; the generous limit only keeps
    // a hang from holding the suite.
    static bool Settle(CompanionWindow* c)
    {
        return QTest::qWaitFor([c] { return !c->Computing(); }, 60000);
    }

private slots:
    void init()
    {
        SetDecimalSeparator(',');
        boxes = std::make_unique<test::RecordedBoxes>();
        form = std::make_unique<TForm1>();
        AttachCompanions(*form);
        QVERIFY(test::ShowActive(*form));
    }

    void cleanup()
    {
        form.reset();
        hold.reset();
        boxes.reset();
    }

    void openedFromTheContextMenu_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("binomial") << "GroupBoxBinVert"
                                  << QString::fromUtf8("Tabelle und Diagramm – Binomialverteilung");
        QTest::newRow("hypergeometric")
            << "GroupBoxHyperGeo" << QString::fromUtf8("Tabelle und Diagramm – Hypergeometrische Verteilung");
        QTest::newRow("Poisson") << "GroupBoxPoissonVert"
                                 << QString::fromUtf8("Tabelle und Diagramm – Poissonverteilung");
        QTest::newRow("geometric") << "GroupBoxGeometrischeV"
                                   << QString::fromUtf8("Tabelle und Diagramm – Geometrische Verteilung");
        QTest::newRow("normal") << "GroupBoxNormalVert"
                                << QString::fromUtf8("Tabelle und Diagramm – Normalverteilung");
        QTest::newRow("exponential") << "GroupBoxExponentialVert"
                                     << QString::fromUtf8("Tabelle und Diagramm – Exponentialverteilung");
    }

    void openedFromTheContextMenu()
    {
        QFETCH(QString, box);
        QFETCH(QString, title);
        auto* group = form->findChild<QWidget*>(box);
        QVERIFY(group);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(40, 40),
                                group->mapToGlobal(QPoint(40, 40)));
        QApplication::sendEvent(group, &event);
        auto* menu = group->findChild<QMenu*>("CompanionMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QAction* entry = menu->actions().first();
        QCOMPARE(entry->text(), QString::fromUtf8("Tabelle und Diagramm …\tStrg+T"));
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        QVERIFY(entry->isShortcutVisibleInContextMenu());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        const QList<CompanionWindow*> opened = form->findChildren<CompanionWindow*>();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->windowTitle(), title);
        QTRY_VERIFY(opened.first()->isVisible());
        QVERIFY(boxes->errorBoxes.empty());
        QVERIFY(boxes->meldungen.empty());
    }

    void openedWithTheShortcut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<FieldGroup>("group");
        QTest::newRow("binomial p") << "Edit_p_BinVert" << FieldGroup::Binomial;
        QTest::newRow("hypergeometric k") << "Edit_kHyp" << FieldGroup::Hypergeometric;
        QTest::newRow("Poisson read-out") << "Edit_PoissFmuekErg" << FieldGroup::Poisson;
        QTest::newRow("geometric k") << "Edit_k_GeoVert" << FieldGroup::Geometric;
        QTest::newRow("normal sigma") << "Edit_SigmNormalVert" << FieldGroup::Normal;
        QTest::newRow("exponential x") << "Edit_xExpoVert" << FieldGroup::Exponential;
    }

    void openedWithTheShortcut()
    {
        QFETCH(QString, field);
        QFETCH(FieldGroup, group);
        auto* edit = form->findChild<QLineEdit*>(field);
        edit->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        const QString before = edit->text();
        QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(Companion(group));
        QTRY_VERIFY(Companion(group)->isVisible());
        QCOMPARE(edit->text(), before);
        // Only that group's window opened.
        QCOMPARE(form->findChildren<CompanionWindow*>().size(), 1);
    }

    void followsTheGroupsFields()
    {
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Binomial);
        Part<QRadioButton>(c, "IntervalChoice")->setChecked(true);
        Part<QLineEdit>(c, "A")->setText("1");
        Part<QLineEdit>(c, "B")->setText("3");
        // Typing into the main window's fields answers anew at once.
        form->Edit(Field::Edit_n_BinVert)->setText("4");
        form->Edit(Field::Edit_p_BinVert)->setText("0,5");
        QVERIFY(Settle(c));
        QCOMPARE(c->MessageText(), QString());
        QCOMPARE(c->AnswerText(), QString::fromUtf8("P(1 ≤ X ≤ 3) = 0,875"));
        QCOMPARE(Part<QLabel>(c, "Parameters")->text(), QString("Binomialverteilung: n = 4, p = 0,5"));
        // The chart follows: five bars, 1, 2 and 3 shaded.
        QVERIFY(c->Chart()->Current().has_value());
        const Chart& chart = *c->Chart()->Current();
        QCOMPARE(chart.bars.size(), std::size_t{5});
        for (const Bar& bar : chart.bars) QCOMPARE(bar.shaded > 0, bar.first >= 1 && bar.first <= 3);
    }

    void aBadTextSaysWhatTheRunSays()
    {
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Binomial);
        form->Edit(Field::Edit_p_BinVert)->setText("0,7x");
        // EConvertError's text for the field (x87/errors.h) with the
        // error box's period.
        QCOMPARE(c->MessageText(), QString::fromUtf8("'0,7x' ist kein gültiger Gleitkommawert."));
        QCOMPARE(c->AnswerText(), QString());
        QVERIFY(boxes->errorBoxes.empty());
        QVERIFY(boxes->meldungen.empty());
    }

    // The refusals as kalmira-calc prints them after "Fehler: " for the same
    // question (--dist=poisson --quantile=Q): the scan's EConvertError of
    // the run, and the questions' refusal of a q outside (0, 1).
    void aRefusedQShowsItsMessage_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above 1") << "1,5"
                                 << QString::fromUtf8(
                                        "q muss größer als 0 und kleiner als 1 sein, ist aber 1,5.");
        QTest::newRow("0") << "0"
                           << QString::fromUtf8("q muss größer als 0 und kleiner als 1 sein, ist aber 0.");
        QTest::newRow("not a number")
            << "0,5a" << QString::fromUtf8("'0,5a' ist kein gültiger Gleitkommawert.");
    }

    void aRefusedQShowsItsMessage()
    {
        QFETCH(QString, q);
        QFETCH(QString, shown);
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Poisson);
        Part<QRadioButton>(c, "QuantileChoice")->setChecked(true);
        Part<QLineEdit>(c, "Q")->setText(q);
        QTest::mouseClick(Part<QAbstractButton>(c, "Ask"), Qt::LeftButton);
        QVERIFY(Settle(c));
        QCOMPARE(c->MessageText(), shown);
        QCOMPARE(c->AnswerText(), QString());
        // The chart stays, without an asked area.
        QVERIFY(c->Chart()->Current().has_value());
        for (const Bar& bar : c->Chart()->Current()->bars) QCOMPARE(bar.shaded, extended{0});
        QVERIFY(boxes->errorBoxes.empty());
        QVERIFY(boxes->meldungen.empty());
    }

    // The cases every companion answers alike, typed into this one and
    // asked with its button (expected texts: tests/companion_cases.h).
    void answersTheSharedCases_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < test::CompanionCases().size(); ++i)
            QTest::newRow(test::CompanionCases()[i].name) << static_cast<int>(i);
    }
    void answersTheSharedCases()
    {
        QFETCH(int, index);
        const test::CompanionCase& asked = test::CompanionCases()[static_cast<std::size_t>(index)];
        for (const auto& [field, text] : asked.fields) form->Edit(field)->setText(QString::fromUtf8(text));
        CompanionWindow* c = OpenCompanion(*form, asked.group);
        QVERIFY(Settle(c));
        const char* choice = asked.question == CompanionQuestion::Interval   ? "IntervalChoice"
                             : asked.question == CompanionQuestion::Quantile ? "QuantileChoice"
                                                                             : "UpperChoice";
        Part<QRadioButton>(c, choice)->setChecked(true);
        const std::pair<const char*, const std::string*> typed[] = {
            {"A", &asked.typed.a},       {"B", &asked.typed.b},   {"Q", &asked.typed.q},
            {"From", &asked.typed.from}, {"To", &asked.typed.to}, {"Step", &asked.typed.step}};
        for (const auto& [name, text] : typed) Part<QLineEdit>(c, name)->setText(QStringFromCp1252(*text));
        QTest::mouseClick(Part<QAbstractButton>(c, "Ask"), Qt::LeftButton);
        QVERIFY(Settle(c));
        QCOMPARE(c->AnswerText(), QString::fromUtf8(asked.answer));
        QCOMPARE(c->MessageText(), QString::fromUtf8(asked.message));
        if (asked.rows >= 0) QCOMPARE(c->TableModel()->rowCount(), asked.rows);
        if (asked.rows > 0 && asked.firstRow[0] != nullptr)
            for (int column = 0; column < 4; ++column)
                QCOMPARE(c->TableModel()->item(0, column)->text(),
                         QString::fromUtf8(asked.firstRow[static_cast<std::size_t>(column)]));
        QVERIFY(boxes->errorBoxes.empty());
        QVERIFY(boxes->meldungen.empty());
    }

    void copiesTheSelection()
    {
        CompanionWindow* c = BinomialFourHalf();
        QCOMPARE(c->MessageText(), QString());
        QCOMPARE(c->TableModel()->rowCount(), 5);
        CopyingTableView* table = c->Table();
        table->setFocus(Qt::OtherFocusReason);
        // k and P(X = k) of k = 1 and 2.
        table->selectionModel()->select(
            QItemSelection(c->TableModel()->index(1, 0), c->TableModel()->index(2, 1)),
            QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->clear();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        // The distribution, the selected columns' captions, the cells.
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("Binomialverteilung; n = 4; p = 0,5\nk\tP(X = k)\n1\t0,25\n2\t0,375\n"));
    }

    void savesTheTableAsCsv()
    {
        CompanionWindow* c = BinomialFourHalf();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QString::fromUtf8("Tabelle ä.csv"));
        QCOMPARE(c->SaveCsv(path), std::optional<QString>());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The byte order mark, the distribution and its parameters, the
        // header, then k = 0: 1/16, 1/16, 1.
        QCOMPARE(lines.value(0), QByteArray("\xEF\xBB\xBF"
                                            "Binomialverteilung; n = 4; p = 0,5\r"));
        QCOMPARE(lines.value(1), QByteArray("k;P(X = k);P(X ≤ k);P(X ≥ k)\r"));
        QCOMPARE(lines.value(2), QByteArray("0;0,0625;0,0625;1\r"));
        QCOMPARE(lines.size(), 8);  // heading, header, 5 rows, the empty rest after the last line end
        QCOMPARE(c->SavedText(), QString::fromUtf8("Gespeichert: ") + path);
        // Nothing left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        // A folder cannot be written over, nor links that lead round in a
        // circle: the message names the file and says why, in German.
        const std::optional<QString> refused = c->SaveCsv(dir.path());
        QVERIFY(refused.has_value());
        QCOMPARE(c->SavedText(), QString());
        QVERIFY(refused->contains(dir.path()));
        QVERIFY(refused->endsWith(QString::fromUtf8("kann nicht geschrieben werden: ein Ordner.")));
        const QString loop = dir.filePath("a.csv");
        QVERIFY(QFile::link("b.csv", loop));
        QVERIFY(QFile::link("a.csv", dir.filePath("b.csv")));
        QCOMPARE(c->SaveCsv(loop),
                 std::optional<QString>(QString::fromUtf8("Die Datei „") + loop +
                                        QString::fromUtf8("“ kann nicht geschrieben werden: "
                                                          "symbolische Verknüpfungen im Kreis.")));
    }

    // On the tests' 1920 x 1080 screen the companion opens beside the main
    // window, covering none of it, and lies on the screen.
    void opensBesideTheMainWindow()
    {
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Binomial);
        QVERIFY(Settle(c));
        QVERIFY2(!c->frameGeometry().intersects(form->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(c->frameGeometry().x())
                                .arg(c->frameGeometry().y())
                                .arg(c->frameGeometry().width())
                                .arg(c->frameGeometry().height())));
        QVERIFY(c->screen()->availableGeometry().contains(c->frameGeometry()));
    }

    // The save dialogs start in the documents folder with a name saying what
    // the file holds; the name of the binomial n = 4, p = 0,5 written by hand.
    void suggestsANameInTheDocumentsFolder()
    {
        CompanionWindow* c = BinomialFourHalf();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!documents.isEmpty());
        QCOMPARE(c->SuggestedPath("csv"), QDir(documents).filePath("binomial-n4-p0,5.csv"));
        QCOMPARE(c->SuggestedPath("svg"), QDir(documents).filePath("binomial-n4-p0,5.svg"));
    }

    // The chart as SVG (read back as XML) and as PNG (its signature, and a
    // picture of the chart's size), through the same safe replacement.
    void savesTheChart()
    {
        CompanionWindow* c = BinomialFourHalf();
        QVERIFY(c->Chart()->Current().has_value());
        QVERIFY(Part<QPushButton>(c, "SaveChart")->isEnabled());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString svg = dir.filePath("diagramm.svg");
        QCOMPARE(c->SaveChart(svg), std::optional<QString>());
        QCOMPARE(c->SavedText(), QString::fromUtf8("Gespeichert: ") + svg);
        QFile svgFile(svg);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svgFile);
        QStringList elements;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement) elements << xml.name().toString();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(elements.value(0), QString("svg"));
        QVERIFY(elements.contains("rect"));

        const QString png = dir.filePath("diagramm.PNG");
        QCOMPARE(c->SaveChart(png), std::optional<QString>());
        QFile pngFile(png);
        QVERIFY(pngFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = pngFile.readAll();
        QCOMPARE(bytes.left(8), QByteArray("\x89PNG\r\n\x1A\n"));
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.width(), static_cast<int>(c->Chart()->Current()->width));
        QCOMPARE(image.height(), static_cast<int>(c->Chart()->Current()->height));
        // Only the two files: nothing left beside them.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        // A folder is refused, in German, and nothing is said to be saved.
        const std::optional<QString> refused = c->SaveChart(dir.path());
        QVERIFY(refused.has_value());
        QVERIFY(refused->endsWith(QString::fromUtf8("kann nicht geschrieben werden: ein Ordner.")));
        QCOMPARE(c->SavedText(), QString());
    }

    // The fields take what the main window's real fields take: a typed or
    // pasted "." becomes ",", a letter is refused.
    void fieldsTurnPointsIntoCommas_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("q") << "Q"
                           << "0.95"
                           << "0,95";
        QTest::newRow("q, a letter") << "Q"
                                     << "0x.5"
                                     << "0,5";
        QTest::newRow("a, signed") << "A"
                                   << "-1.5"
                                   << "-1,5";
        QTest::newRow("b") << "B"
                           << "2.25"
                           << "2,25";
        QTest::newRow("von") << "From"
                             << "-0.5"
                             << "-0,5";
        QTest::newRow("bis") << "To"
                             << "3.5"
                             << "3,5";
        QTest::newRow("step, no sign") << "Step"
                                       << "-0.25"
                                       << "0,25";
    }
    void fieldsTurnPointsIntoCommas()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Normal);
        QVERIFY(Settle(c));
        auto* edit = Part<QLineEdit>(c, qPrintable(field));
        edit->setFocus(Qt::OtherFocusReason);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // Pasted: the same text, or nothing where a character is refused.
        edit->clear();
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(),
                 typed.contains('x') || (field == "Step" && typed.startsWith('-')) ? QString() : shown);
        QVERIFY(Settle(c));
    }

    // "0.95" typed into q asks the 0,95-quantile, as the main window takes it.
    void aTypedPointAsks()
    {
        CompanionWindow* c = BinomialFourHalf();
        Part<QRadioButton>(c, "QuantileChoice")->click();
        QVERIFY(Settle(c));
        auto* q = Part<QLineEdit>(c, "Q");
        q->setFocus(Qt::OtherFocusReason);
        q->selectAll();
        QTest::keyClicks(q, "0.95");
        QTest::keyClick(q, Qt::Key_Return);
        QVERIFY(Settle(c));
        QCOMPARE(c->MessageText(), QString());
        // P(X <= 3) = 15/16 < 0,95 <= P(X <= 4) = 1.
        QVERIFY2(c->AnswerText().endsWith(" = 4"), qPrintable(c->AnswerText()));
    }

    // p = 2 is refused: no table, so nothing to save. An empty file written
    // over a good one would lose it, and the refusal stays in the window.
    void savesNothingWithoutATable()
    {
        CompanionWindow* c = BinomialFourHalf();
        auto* save = Part<QPushButton>(c, "SaveCsv");
        QVERIFY(save->isEnabled());
        form->Edit(Field::Edit_p_BinVert)->setText("2");
        c->Refresh();
        QVERIFY(Settle(c));
        const QString refusal = c->MessageText();
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(c->TableModel()->rowCount(), 0);
        QVERIFY(!save->isEnabled());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("gut.csv");
        const QByteArray good = "\xEF\xBB\xBFk;P(X = k)\r\n0;1\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(good);
        }
        QCOMPARE(c->SaveCsv(path),
                 std::optional<QString>(QString::fromUtf8("Es gibt keine Tabelle zum Speichern.")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), good);
        QCOMPARE(c->MessageText(), refusal);

        // With a table again, saving is offered again.
        form->Edit(Field::Edit_p_BinVert)->setText("0,5");
        c->Refresh();
        QVERIFY(Settle(c));
        QVERIFY(save->isEnabled());
    }

    // Saving through the button and its file dialog: a refusal of the
    // answer shown before stays after a save that succeeds; a save that
    // fails says so over it.
    void savingKeepsTheAnswersRefusal()
    {
        CompanionWindow* c = BinomialFourHalf();
        Part<QRadioButton>(c, "IntervalChoice")->setChecked(true);
        Part<QLineEdit>(c, "A")->setText("3");
        Part<QLineEdit>(c, "B")->setText("1");
        c->Refresh();
        QVERIFY(Settle(c));
        const QString refusal = c->MessageText();
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(c->TableModel()->rowCount(), 5);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto saveAs = [c](const QString& path) {
            // The dialog's own loop runs this as soon as the dialog shows.
            bool answered = false;
            auto* answer = new QTimer(c);
            QObject::connect(answer, &QTimer::timeout, [&answered, answer, path] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                        dialog->selectFile(path);
                        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
                        answered = true;
                        answer->stop();
                    }
            });
            answer->start(0);
            QTest::mouseClick(Part<QPushButton>(c, "SaveCsv"), Qt::LeftButton);
            answer->stop();
            answer->deleteLater();
            return answered;
        };
        QVERIFY(saveAs(dir.filePath("tabelle.csv")));
        QVERIFY(QFile::exists(dir.filePath("tabelle.csv")));
        QCOMPARE(c->MessageText(), refusal);
        // A name without ".csv" gets it, and the window says where it went.
        QVERIFY(saveAs(dir.filePath("ohne")));
        QVERIFY(QFile::exists(dir.filePath("ohne.csv")));
        QVERIFY(!QFile::exists(dir.filePath("ohne")));
        QCOMPARE(c->SavedText(), QString::fromUtf8("Gespeichert: ") + dir.filePath("ohne.csv"));
        QVERIFY(saveAs(dir.filePath("fehlt/tabelle.csv")));
        QVERIFY(c->MessageText().endsWith(
            QString::fromUtf8("kann nicht geschrieben werden: Ordner nicht gefunden.")));
    }

    void everyControlHasAName()
    {
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Normal);
        int named = 0;
        for (QWidget* w : c->findChildren<QWidget*>()) {
            if (!(qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                  qobject_cast<QTableView*>(w) || qobject_cast<ChartView*>(w)))
                continue;
            if (w->parentWidget() != c) continue;  // the table's own scroll bars and header buttons
            QVERIFY2(w->accessibleName().contains(", Normalverteilung"), qPrintable(w->objectName()));
            ++named;
        }
        // a, b, q, table from, to, step; five buttons (Aktualisieren,
        // Berechnen, Als CSV speichern, Diagramm speichern, Schließen); three
        // choices; table; chart.
        QCOMPARE(named, 16);
        QCOMPARE(Part<QLabel>(c, "Answer")->accessibleName(), QString("Antwort, Normalverteilung, Ergebnis"));
    }

    void tabChainAndMnemonics()
    {
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Binomial);
        // The chain Tab follows, from the first stop round to it again.
        QStringList chain;
        QWidget* first = Part<QWidget>(c, "Refresh");
        QWidget* w = first;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(c) && w->window() == c)
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first && chain.size() < 100);
        QCOMPARE(chain,
                 (QStringList{"Refresh", "IntervalChoice", "UpperChoice", "QuantileChoice", "A", "B", "Q",
                              "Ask", "From", "To", "Step", "Table", "SaveCsv", "SaveChart", "Close"}));
        // Each caption's letter leads to its field, and no letter is taken twice.
        const QHash<QString, QString> buddies{{"&a:", "A"},         {"&b:", "B"},
                                              {"&q:", "Q"},         {"&von:", "From"},
                                              {"bi&s:", "To"},      {"Schritt&weite:", "Step"},
                                              {"&Tabelle", "Table"}};
        QStringList letters;
        for (QLabel* label : c->findChildren<QLabel*>()) {
            if (!label->text().contains('&')) continue;
            QVERIFY2(buddies.contains(label->text()), qPrintable(label->text()));
            QVERIFY(label->buddy());
            QCOMPARE(label->buddy()->objectName(), buddies.value(label->text()));
            letters << label->text().mid(label->text().indexOf('&') + 1, 1).toLower();
        }
        for (QAbstractButton* button : c->findChildren<QAbstractButton*>())
            if (button->text().contains('&'))
                letters << button->text().mid(button->text().indexOf('&') + 1, 1).toLower();
        QCOMPARE(letters.size(), 7 + 8);  // seven captions, five buttons, three choices
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }

    void escapeCloses()
    {
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Geometric);
        // Escape in a field goes up to the window, which closes.
        QTest::keyClick(Part<QLineEdit>(c, "A"), Qt::Key_Escape);
        QTRY_VERIFY(!c->isVisible());
    }

    void theMainWindowsTabChainStays()
    {
        QStringList expected;
        for (const std::string& name : test::kTabSequence) expected << QString::fromStdString(name);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected.first());
        for (qsizetype i = 1; i <= expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), expected[i % expected.size()]);
        }
    }

    // While its work is held, as a chart of a Poisson distribution with a
    // mean of 10^9 would keep it for seconds, the companion says that it is
    // working, both windows take typing, the main window's Start runs, and
    // closing the companion stops the work. P(X = 2) = 6/16 = 0,375 for
    // n = 4, p = 1/2.
    void aHeldWorkLeavesBothWindowsUsable()
    {
        hold.emplace();
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Poisson);
        QTRY_COMPARE(HoldCompanionWork::Arrived(), 1);
        QTRY_COMPARE(c->AnswerText(), QString::fromUtf8("Berechnung läuft …"));

        // The main window: another group's fields, then Start.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        for (const auto& [field, text] :
             {std::pair{Field::Edit_n_BinVert, "4"}, std::pair{Field::Edit_p_BinVert, "0,5"},
              std::pair{Field::Edit_k_BinVert, "2"}}) {
            QLineEdit* edit = form->Edit(field);
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QCOMPARE(edit->text(), QString(text));
        }
        QTest::mouseClick(form->Btn_Berechne_Verteilungen, Qt::LeftButton);
        QTRY_VERIFY(!form->Runner().Running());
        QCOMPARE(form->Edit(Field::Edit_BinBnpkErg)->text(), QString("0,375"));
        // The companion's own group: typing refreshes, which stops the held
        // work and holds the new one.
        QLineEdit* k = form->Edit(Field::Edit_kPoisson);
        k->setFocus(Qt::OtherFocusReason);
        k->selectAll();
        QTest::keyClicks(k, "3");
        QCOMPARE(k->text(), QString("3"));
        QTRY_COMPARE(HoldCompanionWork::Arrived(), 2);
        QCOMPARE(HoldCompanionWork::StoppedWhileHeld(), 1);

        // The companion: typing, then closing it.
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c));
        auto* a = Part<QLineEdit>(c, "A");
        a->setFocus(Qt::OtherFocusReason);
        a->selectAll();
        QTest::keyClicks(a, "5");
        QCOMPARE(a->text(), QString("5"));
        QTest::mouseClick(Part<QAbstractButton>(c, "Close"), Qt::LeftButton);
        QTRY_VERIFY(!c->isVisible());
        QTRY_VERIFY(!c->Computing());
        QCOMPARE(HoldCompanionWork::StoppedWhileHeld(), 2);
        QCOMPARE(HoldCompanionWork::Arrived(), 2);
        QVERIFY(boxes->errorBoxes.empty());
    }

    // Refreshes while a work is held stop it; of those asked meanwhile only
    // the newest is computed, after the held one has ended, and only its
    // answer is shown: P(1 <= X <= 3) = 14/16 = 0,875 for n = 4, p = 1/2
    // (the held work asked P(X >= 8) at the group's k).
    void aRefreshStopsTheHeldWorkAndShowsOnlyTheNewest()
    {
        hold.emplace();
        form->Edit(Field::Edit_n_BinVert)->setText("4");
        form->Edit(Field::Edit_p_BinVert)->setText("0,5");
        form->Edit(Field::Edit_k_BinVert)->setText("8");
        CompanionWindow* c = OpenCompanion(*form, FieldGroup::Binomial);
        QTRY_COMPARE(HoldCompanionWork::Arrived(), 1);
        QSignalSpy shown(c, &CompanionWindow::answerShown);
        Part<QRadioButton>(c, "IntervalChoice")->setChecked(true);
        Part<QLineEdit>(c, "A")->setText("0");
        c->Refresh();
        Part<QLineEdit>(c, "A")->setText("1");
        c->Refresh();
        Part<QLineEdit>(c, "B")->setText("3");
        c->Refresh();
        // One work at a time: the second to reach the hold came after the
        // first had stopped, and it is the newest.
        QTRY_COMPARE(HoldCompanionWork::Arrived(), 2);
        QCOMPARE(HoldCompanionWork::StoppedWhileHeld(), 1);
        QVERIFY(c->Computing());
        QCOMPARE(shown.count(), 0);
        hold.reset();
        QVERIFY(Settle(c));
        QCOMPARE(HoldCompanionWork::Arrived(), 2);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), QString::fromUtf8("P(1 ≤ X ≤ 3) = 0,875"));
        QCOMPARE(c->AnswerText(), QString::fromUtf8("P(1 ≤ X ≤ 3) = 0,875"));
        QCOMPARE(c->TableModel()->rowCount(), 5);  // the default range: k = 0 .. 4, all there is
    }

    // Closing the main window while the companion's work is held: the
    // form's destructor stops the work and returns (the limit of the wait
    // only keeps a hang from holding the suite).
    void closingTheMainWindowWhileHeldEndsPromptly()
    {
        hold.emplace();
        OpenCompanion(*form, FieldGroup::Poisson);
        QTRY_COMPARE(HoldCompanionWork::Arrived(), 1);
        bool ended = false;
        QTimer::singleShot(0, this, [&] {
            form->close();
            form.reset();
            ended = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        QCOMPARE(HoldCompanionWork::StoppedWhileHeld(), 1);
    }

    // No thread for the work: nothing is computed, the message line says
    // why; with a thread again the answer comes. P(X >= 2) = 11/16 =
    // 0,6875 for n = 4, p = 1/2.
    void aRefusedThreadGivesTheMessageAndNoAnswer()
    {
        form->Edit(Field::Edit_n_BinVert)->setText("4");
        form->Edit(Field::Edit_p_BinVert)->setText("0,5");
        form->Edit(Field::Edit_k_BinVert)->setText("2");
        CompanionWindow* c = nullptr;
        {
            ScopedThreadStartLimit none(0);
            c = OpenCompanion(*form, FieldGroup::Binomial);
            QVERIFY(!c->Computing());
        }
        QCOMPARE(c->MessageText(),
                 QString::fromUtf8(
                     "Die Berechnung kann nicht beginnen: Das System gibt dem Programm keinen weiteren "
                     "Thread. Schließen Sie andere Programme und versuchen Sie es noch einmal."));
        QCOMPARE(c->AnswerText(), QString());
        QVERIFY(!c->Chart()->Current().has_value());
        QCOMPARE(c->TableModel()->rowCount(), 0);
        QVERIFY(boxes->errorBoxes.empty());
        c->Refresh();
        QVERIFY(Settle(c));
        QCOMPARE(c->MessageText(), QString());
        QCOMPARE(c->AnswerText(), QString::fromUtf8("P(X ≥ 2) = 0,6875"));
    }

    // Parameters whose chart leaves the range of a double, or of extended,
    // opened with Strg+T from the field as typed. The ranges: the normal
    // curve is shown to 4.891638 sigma either side of mu, the exponential
    // one up to 14.508658 / lambda (chart_extremes_test.cpp has where these
    // come from); the table's step is the round number at or above a
    // twentieth of that, its ends the multiples of it just inside, by hand:
    // 9.78E308 / 20 -> 5E307, -9 to 9 steps; 1.45E-308 / 20 -> 1E-309, 0 to
    // 14 steps, 15 rows. The largest sigma has no chart (its curve reaches
    // beyond the largest number) and so no table range. Whether a table's
    // rows at x beyond 1.8E308 can be given is the questions' to decide
    // (rows -1: not looked at here); its range texts are never refused.
    void extremeParametersGiveRangesOrSayWhy_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<FieldGroup>("group");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("normal, sigma 1E308")
            << "Edit_SigmNormalVert"
            << "1E308" << FieldGroup::Normal << QStringList{"-4,5E308", "4,5E308", "5E307"} << -1 << true;
        QTest::newRow("exponential, lambda 1E309")
            << "Edit_LambdaExpoVert"
            << "1E309" << FieldGroup::Exponential << QStringList{"0", "1,4E-308", "1E-309"} << 15 << true;
        QTest::newRow("exponential, lambda 1E-308")
            << "Edit_LambdaExpoVert"
            << "1E-308" << FieldGroup::Exponential << QStringList{"0", "1,4E309", "1E308"} << -1 << true;
        QTest::newRow("normal, sigma 1,18E4932")
            << "Edit_SigmNormalVert"
            << "1,18E4932" << FieldGroup::Normal << QStringList{"", "", ""} << 0 << false;
    }

    void extremeParametersGiveRangesOrSayWhy()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(FieldGroup, group);
        QFETCH(QStringList, range);
        QFETCH(int, rows);
        QFETCH(bool, drawn);
        auto* edit = form->findChild<QLineEdit*>(field);
        edit->setText(text);
        edit->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
        CompanionWindow* c = Companion(group);
        QVERIFY(c);
        QVERIFY(Settle(c));
        QCOMPARE(QStringList({Part<QLineEdit>(c, "From")->text(), Part<QLineEdit>(c, "To")->text(),
                              Part<QLineEdit>(c, "Step")->text()}),
                 range);
        if (rows >= 0) QCOMPARE(c->TableModel()->rowCount(), rows);
        QVERIFY2(!c->MessageText().contains(QString::fromUtf8("gültiger")), qPrintable(c->MessageText()));
        // The chart: drawn, or its German message why not.
        QVERIFY(c->Chart()->Current().has_value());
        const Chart& chart = *c->Chart()->Current();
        QCOMPARE(!chart.curve.empty(), drawn);
        QCOMPARE(chart.message.rfind("Kein Diagramm: ", 0) == 0, !drawn);
        // No text shown is a number that is none.
        QStringList shown{c->MessageText(), c->AnswerText(), Part<QLabel>(c, "Parameters")->text()};
        shown << range;
        for (const Label& label : chart.labels) shown << QString::fromStdString(label.text);
        for (const Tick& tick : chart.xTicks) shown << QString::fromStdString(tick.label);
        for (const Tick& tick : chart.yTicks) shown << QString::fromStdString(tick.label);
        for (int row = 0; row < c->TableModel()->rowCount(); ++row)
            for (int column = 0; column < c->TableModel()->columnCount(); ++column)
                shown << c->TableModel()->item(row, column)->text();
        for (const QString& one : shown) {
            QVERIFY2(!one.contains("NAN", Qt::CaseInsensitive), qPrintable(one));
            QVERIFY2(!one.contains("INF", Qt::CaseInsensitive), qPrintable(one));
        }
    }

    // A message that quotes 600 typed characters, or the long one of a
    // refused thread, wraps within the window; the window stays within the
    // screen's available area, however large it is asked to be.
    void longMessagesWrapAndTheWindowStaysOnTheScreen()
    {
        form->Edit(Field::Edit_n_BinVert)->setText("4");
        form->Edit(Field::Edit_p_BinVert)->setText("0,5");
        CompanionWindow* c = nullptr;
        {
            ScopedThreadStartLimit none(0);
            c = OpenCompanion(*form, FieldGroup::Binomial);
        }
        auto* message = Part<QLabel>(c, "Message");
        const QRect available = c->screen()->availableGeometry();
        const auto fits = [&] {
            QVERIFY2(c->width() <= available.width(), qPrintable(QString::number(c->width())));
            QVERIFY2(c->height() <= available.height(), qPrintable(QString::number(c->height())));
            QVERIFY(c->minimumSizeHint().width() <= available.width());
            QVERIFY(message->width() <= c->width());
            // Wrapped, a word longer than a line too: its lines hold the
            // whole text, and all of them are shown.
            const int height = message->heightForWidth(message->width());
            QVERIFY(message->height() >= height);
            const int lines = height / message->fontMetrics().lineSpacing();
            QVERIFY(static_cast<qint64>(lines) * message->width() >=
                    message->fontMetrics().horizontalAdvance(c->MessageText()));
        };
        QVERIFY(c->MessageText().startsWith("Die Berechnung kann nicht beginnen"));
        QTRY_VERIFY(c->isVisible());
        QApplication::processEvents();
        fits();
        if (QTest::currentTestFailed()) return;

        const QString typed(600, QChar('x'));
        Part<QLineEdit>(c, "A")->setText(typed);
        c->Refresh();
        QVERIFY(Settle(c));
        QVERIFY(c->MessageText().contains(typed));
        QApplication::processEvents();
        fits();
        if (QTest::currentTestFailed()) return;
        // 600 characters are wider than any screen here: three lines at least.
        QVERIFY(message->height() >= 3 * message->fontMetrics().lineSpacing());

        c->resize(30000, 30000);
        QApplication::processEvents();
        fits();
        if (QTest::currentTestFailed()) return;
        QVERIFY(c->Chart()->width() <= available.width());
    }
};

QTEST_MAIN(CompanionWindowTest)
#include "companion_window_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The field guards in a real Qt window: a small form with an integer, an
// unsigned real and a signed real field, a read-out field and a button.
// Mouse clicks go through the native window, as a real click does.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

#include "common/meldung.h"
#include "input/UZahlenEditfeldCheck.h"
#include "window/TEdit.h"
#include "window/TForm.h"
#include "window/event_handler.h"
#include "window/qt_text.h"
#include "window_test_support.h"

using namespace kalmira;

namespace {

// Counts the FocusIn events of each object it is installed on without consuming them. The tests
// use it to show that a refused move never gave the target the focus, even for a moment, which the
// final focus widget alone could not tell.
class FocusInCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first event of an object inserts its entry at 0 and raises it to 1.
        if (event->type() == QEvent::FocusIn) ++counts[watched];
        // False lets the event travel on to the widget; true would swallow it and change the very
        // focus behaviour being tested.
        return false;
    }
    std::map<QObject*, int> counts;
};

// Gives each of the three input fields a key filter, a paste filter and a check on leaving, and
// passes itself to the key filters as the window that moves the focus on Enter. The read-out field
// gets none of these handlers, so it serves as the contrast.
class TestForm : public TForm {
public:
    TestForm()
    {
        resize(400, 200);
        SetClientSize(400, 200);
        integer = AddEdit(10, 10);
        real = AddEdit(80, 10);
        signedReal = AddEdit(150, 10);
        readOut = AddEdit(220, 10);
        // The label stays out of the tab order and the focus counting: a plain QLabel takes no
        // focus on a click, which onlyTheFieldBeingLeftIsChecked needs.
        label = new QLabel("n =", ClientArea());
        label->setGeometry(10, 100, 50, 20);
        button = new QPushButton("S t a r t", ClientArea());
        button->setGeometry(290, 10, 90, 40);
        // Counts completed clicks, press and release, so a press that was refused has to leave it
        // at 0.
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });

        // The filter changes the key in place: 0 means refused, and "." can come back as "," in
        // the real fields. It needs the window only for Enter.
        integer->SetOnKeyPress([this](char& key) { TasteGanzzahl(*this, key); });
        // A paste is judged as a whole: std::nullopt refuses it, otherwise the returned text, with
        // its points already turned into commas, is what goes in.
        integer->SetOnPaste([](const std::string& t) { return EinfuegeText(TasteGanzzahl, t); });
        // Runs when the field is left; on a bad text the check shows the position and calls the
        // field's SetFocus.
        integer->SetOnExit([this] { PruefeGanzFeld(*integer); });
        real->SetOnKeyPress([this](char& key) { TasteReellPositiv(*this, key); });
        real->SetOnPaste([](const std::string& t) { return EinfuegeText(TasteReellPositiv, t); });
        real->SetOnExit([this] { PruefeReellFeld(*real); });
        signedReal->SetOnKeyPress([this](char& key) { TasteReellMitVorzeichen(*this, key); });
        signedReal->SetOnPaste([](const std::string& t) { return EinfuegeText(TasteReellMitVorzeichen, t); });
        signedReal->SetOnExit([this] { PruefeReellFeld(*signedReal); });

        // The calls go in the order of the chain, since each one places its second widget after
        // its first. The tests rely on the neighbours of real: integer before it, signedReal after
        // it.
        QWidget::setTabOrder(integer, real);
        QWidget::setTabOrder(real, signedReal);
        QWidget::setTabOrder(signedReal, readOut);
        QWidget::setTabOrder(readOut, button);
        // The casts give the braced list one element type; TEdit* and QPushButton* side by side
        // would not deduce.
        for (QWidget* w :
             {static_cast<QWidget*>(integer), static_cast<QWidget*>(real), static_cast<QWidget*>(signedReal),
              static_cast<QWidget*>(readOut), static_cast<QWidget*>(button)})
            w->installEventFilter(&focusIns);
    }

    // Makes a field as a child of the client area, so Qt's parent ownership deletes it and the
    // members stay plain pointers.
    TEdit* AddEdit(int x, int y)
    {
        auto* edit = new TEdit(ClientArea());
        edit->setGeometry(x, y, 60, 26);
        return edit;
    }

    TEdit* integer;
    TEdit* real;
    TEdit* signedReal;
    TEdit* readOut;
    QLabel* label;
    QPushButton* button;
    int clicks = 0;
    FocusInCounter focusIns;
};

}  // namespace

// Qt Test runs init and cleanup around each test function and each row of its _data table, so
// every row starts with a new form, empty recorders and click and focus counts from zero. The
// other private slots are the tests; a slot ending in _data only fills the table for the test of
// the same name.
class InputFieldsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestForm> form;
    std::unique_ptr<test::RecordedBoxes> boxes;

    // Puts the focus into a field as the starting point of a test. The counts are cleared last, so
    // that they hold only what the test itself causes. A failing QCOMPARE here returns from this
    // helper alone, and the calling test runs on with the failure recorded.
    void Focus(TEdit* field)
    {
        field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);
        form->focusIns.counts.clear();
    }
    // An object without an event is inserted with 0, so it compares as "never had the focus"; that
    // insertion is also why this method is not const.
    int FocusIns(QObject* w) { return form->focusIns.counts[w]; }
    // The messages are recorded as Windows-1252 bytes and converted here, so that they compare
    // with the QString literals.
    QStringList Meldungen() const
    {
        QStringList out;
        for (const auto& m : boxes->meldungen) out << QStringFromCp1252(m);
        return out;
    }

private slots:
    // The recorder comes first, so that a message raised while the form is built or shown already
    // has somewhere to go. The form must be active before a test starts: without an active window
    // there is no focus widget and Focus would fail.
    void init()
    {
        boxes = std::make_unique<test::RecordedBoxes>();
        form = std::make_unique<TestForm>();
        QVERIFY(test::ShowActive(*form));
    }

    void cleanup()
    {
        // The reverse of init: the form goes while the recorder still exists.
        form.reset();
        boxes.reset();
    }

    // The expected text is what remains after all the keys. Typing is filtered one character at a
    // time, so a refused character drops out and the rest stays: "1.5" in the integer field gives
    // "15", where a paste of the same text would be refused whole.
    void typing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("point becomes comma in a signed field") << "signed"
                                                               << "1.5"
                                                               << "1,5";
        QTest::newRow("point refused in an integer field") << "integer"
                                                           << "1.5"
                                                           << "15";
        QTest::newRow("minus refused in an unsigned field") << "real"
                                                            << "-"
                                                            << "";
        QTest::newRow("minus refused in an integer field") << "integer"
                                                           << "-"
                                                           << "";
        // The filter sees one character and not its place, so a text that is no number can be
        // typed; judging the whole text is left to the check on leaving.
        QTest::newRow("minus anywhere in a signed field") << "signed"
                                                          << "5--1"
                                                          << "5--1";
        QTest::newRow("hash and dollar everywhere") << "integer"
                                                    << "#$"
                                                    << "#$";
        QTest::newRow("hash and dollar in a real field") << "real"
                                                         << "$#"
                                                         << "$#";
        // The check would accept an exponent, as in "1e5", but the filter lets no letter through,
        // so "2e3" loses its "e" and becomes "23".
        QTest::newRow("no exponent letter") << "real"
                                            << "2e3"
                                            << "23";
        QTest::newRow("no blank, no plus") << "signed"
                                           << " +7"
                                           << "7";
        QTest::newRow("letters refused") << "integer"
                                         << "abcXYZ"
                                         << "";
    }

    void typing()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        // Any name other than "integer" and "real" selects the signed field.
        TEdit* edit = field == "integer" ? form->integer : field == "real" ? form->real : form->signedReal;
        edit->clear();
        Focus(edit);
        QTest::keyClicks(edit, keys);
        QCOMPARE(edit->text(), expected);
    }

    // The characters are sent as event text, because keyClick takes only a char or a key code.
    // Some of them exist in Windows-1252 and some do not, and the last one takes two UTF-16 units;
    // none may leave anything behind, so one comparison at the end covers all five.
    void charactersOutsideTheSetsAreRefused()
    {
        form->signedReal->clear();
        Focus(form->signedReal);
        for (const QString& ch : {QString("ä"), QString("€"), QString("→"), QString("½"), QString("😀")})
            QTest::sendKeyEvent(QTest::Click, form->signedReal, Qt::Key_unknown, ch, Qt::NoModifier);
        QCOMPARE(form->signedReal->text(), QString());
    }

    // Typing "9", Ctrl+A, "5" gives "5": the editing keys act as in every
    // field of the desktop, while typed characters still go through the filter.
    void editingKeysWork()
    {
        form->integer->clear();
        Focus(form->integer);
        QTest::keyClicks(form->integer, "9");
        QTest::keyClick(form->integer, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form->integer->selectedText(), QString("9"));
        // The "5" replaces the selected "9"; if Ctrl+A had been swallowed by the filter, the text
        // would be "95".
        QTest::keyClicks(form->integer, "5");
        QCOMPARE(form->integer->text(), QString("5"));

        QTest::keyClicks(form->integer, "7");
        QTest::keyClick(form->integer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->integer, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("57"));
        QTest::keyClick(form->integer, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(form->integer->text(), QString());
        // One undo has to bring back the whole cut text, not a single character.
        QTest::keyClick(form->integer, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->integer->text(), QString("57"));
        // Drops any selection and puts the caret at the end, so that the paste appends: "57" and
        // "57" give "5757". Over a selected "57" the paste would leave "57" again.
        QTest::keyClick(form->integer, Qt::Key_End);
        QTest::keyClick(form->integer, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->integer->text(), QString("5757"));
        // The other control keys still type nothing.
        QTest::keyClick(form->integer, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(form->integer, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(form->integer->text(), QString("5757"));
        QVERIFY(boxes->meldungen.empty());
    }

    // Every way of pasting puts the text through the field's filter: the
    // filter's own cases (input_check_test.cpp) by each route.
    void pasteThroughTheFilter_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        // Three routes with three cases each make nine rows. The test starts from "12" with the
        // caret behind it, so an accepted "0.25" gives "120,25" and a refused "abc" leaves "12".
        for (const char* route : {"Ctrl+V", "Shift+Insert", "context menu"}) {
            QTest::addRow("%s: point becomes comma", route) << route << "real"
                                                            << "0.25"
                                                            << "120,25";
            QTest::addRow("%s: letters refused in n", route) << route << "integer"
                                                             << "abc"
                                                             << "12";
            QTest::addRow("%s: minus in a signed field", route) << route << "signed"
                                                                << "-3"
                                                                << "12-3";
        }
    }

    void pasteThroughTheFilter()
    {
        QFETCH(QString, route);
        QFETCH(QString, field);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        TEdit* edit = field == "integer" ? form->integer : field == "real" ? form->real : form->signedReal;
        // setText does not pass through the key or paste filters, which lets the tests prepare any
        // content, including texts that could not be typed.
        edit->setText("12");
        Focus(edit);
        edit->setCursorPosition(2);
        QApplication::clipboard()->setText(clipboard);
        if (route == "Ctrl+V") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (route == "Shift+Insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            // The menu event is built by hand and sent synchronously, so the popup is already open
            // when sendEvent returns.
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                        edit->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(edit, &menuEvent);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            // Looked up by the object name that Qt gives the action in its standard menu, because
            // the visible text depends on the translation.
            QAction* paste = menu->findChild<QAction*>("edit-paste");
            QVERIFY(paste != nullptr);
            paste->trigger();
            // A popup left open would remain the active one and take the input that follows.
            menu->close();
        }
        QCOMPARE(edit->text(), expected);
    }

    // What a paste brings is checked on leaving as typed text is.
    void pastedTextIsCheckedOnLeaving()
    {
        form->real->clear();
        Focus(form->real);
        // The filter accepts "5." and turns it into "5,", as each of its characters is allowed.
        // Only the check on leaving sees that the text ends in the separator, and refuses it at
        // position 2.
        QApplication::clipboard()->setText("5.");
        QTest::keyClick(form->real, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->real->text(), QString("5,"));
        QTest::keyClick(form->real, Qt::Key_Tab);
        QCOMPARE(Meldungen(), QStringList{"Fehler an der Position 2"});
        QCOMPARE(QApplication::focusWidget(), form->real);
    }

    // Keys that edit without a character work as always.
    void backspaceArrowsDeleteAndEscape()
    {
        // From "12x," with the caret at 4, Backspace removes the comma, Left steps to before
        // nothing but the x, Delete removes it, and Escape must change nothing: "12" remains.
        form->integer->setText("12x,");
        Focus(form->integer);
        form->integer->setCursorPosition(4);
        QTest::keyClick(form->integer, Qt::Key_Backspace);
        QTest::keyClick(form->integer, Qt::Key_Left);
        QTest::keyClick(form->integer, Qt::Key_Delete);
        QTest::keyClick(form->integer, Qt::Key_Escape);
        QCOMPARE(form->integer->text(), QString("12"));
    }

    void enterMovesOnFromAGoodField()
    {
        form->integer->setText("20");
        form->real->setText("0,7");
        Focus(form->integer);
        QTest::keyClick(form->integer, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->real);
        QCOMPARE(form->real->selectedText(), QString("0,7"));
        // The keypad's Enter counts as Enter too, and Shift does not turn the direction round as
        // it does with Tab: the focus goes forward to signedReal.
        QTest::keyClick(form->real, Qt::Key_Enter, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form->signedReal);
        QVERIFY(boxes->meldungen.empty());
    }

    void enterInAReadOutFieldStays()
    {
        // Without a key handler nothing asks the form to select the next field, so Enter has no
        // effect on the focus.
        Focus(form->readOut);
        QTest::keyClick(form->readOut, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->readOut);
    }

    // Every way of leaving a bad field: the message with the position, the
    // focus back with the text selected, the target untouched.
    void leavingABadField_data()
    {
        // The values of "how" are compared literally in the test's chain of conditions, whose last
        // branch takes the double click.
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("Shift+Tab") << "backtab";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("click on another field") << "click field";
        QTest::newRow("click on the button") << "click button";
        QTest::newRow("double click on the button") << "double click button";
    }

    void leavingABadField()
    {
        QFETCH(QString, how);
        form->real->setText("5,");
        Focus(form->real);
        // The widget that would get the focus if the move were allowed. Tab, Enter and the click
        // on a field all lead to signedReal; the other ways set their own target.
        QWidget* target = form->signedReal;
        if (how == "tab") {
            QTest::keyClick(form->real, Qt::Key_Tab);
        } else if (how == "backtab") {
            target = form->integer;
            QTest::keyClick(form->real, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how == "enter") {
            QTest::keyClick(form->real, Qt::Key_Return);
        } else if (how == "click field") {
            QTest::mouseClick(form->signedReal, Qt::LeftButton);
        } else if (how == "click button") {
            target = form->button;
            QTest::mouseClick(form->button, Qt::LeftButton);
        } else {
            target = form->button;
            QTest::mouseDClick(form->button, Qt::LeftButton);
        }
        // Each press is an attempt to leave; a double click makes two.
        const int attempts = how == "double click button" ? 2 : 1;
        // Builds a list of that many equal messages, so a missing message fails as well as one too
        // many.
        QCOMPARE(Meldungen(), QStringList(attempts, "Fehler an der Position 2"));
        QCOMPARE(QApplication::focusWidget(), form->real);
        QCOMPARE(form->real->selectedText(), QString("5,"));
        QCOMPARE(form->real->text(), QString("5,"));
        // Checks the way and not just the result: the focus must not have visited the target and
        // come back.
        QCOMPARE(FocusIns(target), 0);
        // The refused press must not arm the button, or its release would count as a click and
        // start the action with a bad input.
        QCOMPARE(form->clicks, 0);
    }

    // With a real modal box: the box taking the focus is no leaving, and once
    // it is closed the field has the focus back with its text selected.
    void aRealModalBoxKeepsTheFocusInTheField_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("click on the button") << "click button";
    }

    void aRealModalBoxKeepsTheFocusInTheField()
    {
        QFETCH(QString, how);
        int shown = 0;
        int shownAsActiveModal = 0;
        // Messages go to this function here and not to the recorder, so the test counts them
        // itself. The counters are declared before the sink because the function holds references
        // to them.
        ScopedMeldungSink realBox([&](const std::string& text) {
            QMessageBox box(QMessageBox::NoIcon, "Test", QStringFromCp1252(text), QMessageBox::Ok,
                            form.get());
            // Fires once the box's own event loop runs; it only records what
            // it saw and always closes the box, so a failure cannot hang.
            QTimer::singleShot(0, &box, [&box, &shownAsActiveModal] {
                // Shows that the box really was the active modal window while its loop ran;
                // otherwise the test would prove nothing about a box taking the focus.
                if (QApplication::activeModalWidget() == &box) ++shownAsActiveModal;
                box.accept();
            });
            ++shown;
            // exec runs a nested event loop inside the field's check, which has not returned yet.
            // The focus leaves the form during that time, and if this counted as another leaving,
            // a second box would appear and shown would be 2.
            box.exec();
        });
        form->real->setText("5,");
        Focus(form->real);
        if (how == "tab")
            QTest::keyClick(form->real, Qt::Key_Tab);
        else
            QTest::mouseClick(form->button, Qt::LeftButton);
        QCOMPARE(shown, 1);
        QCOMPARE(shownAsActiveModal, 1);
        // Waits with a timeout, because the form becomes active again through window system events
        // that may arrive after the box has closed.
        QTRY_COMPARE(QApplication::focusWidget(), form->real);
        QCOMPARE(form->real->selectedText(), QString("5,"));
        QCOMPARE(form->clicks, 0);
        // Adds up both possible targets, so one line serves the Tab row and the click row.
        QCOMPARE(FocusIns(form->signedReal) + FocusIns(form->button), 0);
    }

    void leavingAGoodFieldIsUnnoticeable()
    {
        form->real->setText("0,7");
        Focus(form->real);
        QTest::keyClick(form->real, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->signedReal);
        // Goes back by code rather than by a key or a click; the empty message list at the end
        // covers this move too.
        Focus(form->real);
        QTest::mouseClick(form->button, Qt::LeftButton);
        QCOMPARE(form->clicks, 1);
        QCOMPARE(QApplication::focusWidget(), form->button);
        QVERIFY(boxes->meldungen.empty());
    }

    void onlyTheFieldBeingLeftIsChecked()
    {
        // Both fields are bad at position 2, so the message alone does not tell which one was
        // checked; the focus staying in integer does.
        form->integer->setText("2#");
        form->real->setText("5,");
        Focus(form->integer);
        QTest::keyClick(form->integer, Qt::Key_Tab);
        QCOMPARE(Meldungen(), QStringList{"Fehler an der Position 2"});
        QCOMPARE(QApplication::focusWidget(), form->integer);
        // A press where nothing takes the focus (a label) runs no check.
        QTest::mouseClick(form->label, Qt::LeftButton);
        QCOMPARE(Meldungen().size(), 1);
        // Once the first field is right, leaving the second is checked in turn.
        form->integer->setText("2");
        // The focus is still in integer after the refused move, so no call of Focus is needed
        // before this Tab.
        QTest::keyClick(form->integer, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->real);
        QTest::keyClick(form->real, Qt::Key_Tab);
        // The parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(Meldungen(), (QStringList{"Fehler an der Position 2", "Fehler an der Position 2"}));
        QCOMPARE(QApplication::focusWidget(), form->real);
    }

    void switchingWindowsRunsNoCheck()
    {
        form->real->setText("5,");
        Focus(form->real);
        QWidget other;
        other.resize(100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        // Without waiting for each activation, the test could end before the focus events arrived
        // and pass without having tested anything.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(boxes->meldungen.empty());
        // Back in the form, the focus is in the field that had it, although its text is still bad.
        QCOMPARE(QApplication::focusWidget(), form->real);
    }

    void tabSelectsAClickPlacesTheCaret()
    {
        form->integer->setText("20");
        form->real->setText("0,7");
        Focus(form->integer);
        QTest::keyClick(form->integer, Qt::Key_Tab);
        QCOMPARE(form->real->selectedText(), QString("0,7"));
        form->signedReal->setText("1,5");
        // A point near the left edge at half the height of the 26 pixel field. The click must
        // place the caret without selecting, unlike the Tab above; it may move at all because
        // "0,7" is a good text.
        QTest::mouseClick(form->signedReal, Qt::LeftButton, Qt::NoModifier, QPoint(5, 13));
        QCOMPARE(QApplication::focusWidget(), form->signedReal);
        QCOMPARE(form->signedReal->selectedText(), QString());
    }

    void aFaultInTheCheckGoesToTheErrorBoxAndTheMoveGoesOn()
    {
        // 6000 digits exceed the range of extended, which ends near 1,19E4932, so the check raises
        // EOverflow instead of finding a bad position. Such a fault shows no position and does not
        // hold the focus: one error box appears, and Tab still reaches signedReal.
        form->real->setText(QString(6000, QChar('7')));
        Focus(form->real);
        QTest::keyClick(form->real, Qt::Key_Tab);
        QVERIFY(boxes->meldungen.empty());
        QCOMPARE(boxes->errorBoxes.size(), std::size_t{1});
        QCOMPARE(QStringFromCp1252(boxes->errorBoxes[0]), QString("Gleitkommaüberlauf."));
        QCOMPARE(QApplication::focusWidget(), form->signedReal);
    }

    void positionsCountCharactersAsShown()
    {
        // Two characters outside the code page, each one position, then the
        // trailing comma: refused at 3 (not at 5, its place in UTF-16).
        form->real->setText("😀😀,");
        Focus(form->real);
        QTest::keyClick(form->real, Qt::Key_Tab);
        // The separator at the end decides the position even though the characters before it are
        // no digits either, just as "1#2," is refused at 4 in input_check_test.cpp.
        QCOMPARE(Meldungen(), QStringList{"Fehler an der Position 3"});
        // 8191 zeros and the comma fill the field exactly to its limit, and zeros cannot overflow,
        // so the position of the last character is reported.
        form->real->setText(QString(8191, QChar('0')) + ",");
        QTest::keyClick(form->real, Qt::Key_Tab);
        QCOMPARE(Meldungen().last(), QString("Fehler an der Position 8192"));
    }

    // A field holds 8192 characters: a paste of 5,000,000 keeps its first
    // 8192 and refuses the rest, and leaving the field shows the message for
    // what it holds.
    void aHugePasteIsCutAtTheFieldsLimit()
    {
        Focus(form->real);
        // The paste replaces whatever is selected, so the full length of the field is available to
        // it.
        form->real->selectAll();
        QGuiApplication::clipboard()->setText("0x" + QString(5000000, QChar('5')));
        form->real->paste();
        // The two characters "0x" and 8190 fives make up the 8192 that fit.
        QCOMPARE(form->real->text(), "0x" + QString(8190, QChar('5')));
        QTest::keyClick(form->real, Qt::Key_Tab);
        // The x at position 2 is what gets reported; a number of 8190 fives would have raised the
        // overflow and gone to the error box instead.
        QCOMPARE(Meldungen(), QStringList{"Fehler an der Position 2"});
    }
};

// Supplies a main that creates the QApplication and runs the slots. The moc output is included
// after it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(InputFieldsTest)
#include "input_fields_test.moc"

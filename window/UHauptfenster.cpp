// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/UHauptfenster.h"

#include <QShowEvent>

#include "form/main_form.h"
#include "window/event_handler.h"
#include "window/form_builder.h"

namespace kalmira {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    // Code running while the window is built already sees it as Form1.
    Form1 = this;
    runner = new CalculationRunner(this, fields);
    BuildLayout();
    WireHandlers();
}

TForm1::~TForm1()
{
    // The run reads and writes this window's fields: it ends before they go.
    runner->StopAndWait();
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildLayout()
{
    const FormDescription& description = MainForm();
    const QList<QWidget*> controls = BuildForm(*this, description);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const Control& control = description.controls[static_cast<std::size_t>(i)];
        if (control.field)
            fields[static_cast<std::size_t>(*control.field)] = static_cast<TEdit*>(controls[i]);
        else if (control.kind == ControlKind::Button)
            Btn_Berechne_Verteilungen = static_cast<TButton*>(controls[i]);
        else if (control.kind == ControlKind::GroupBox && !control.parent.empty())
            groups.append(controls[i]);
        if (IsTabStop(control.kind)) tabStops.append(controls[i]);
    }
}

// The key handlers pass the program-wide Form1, the window whose focus Enter
// moves; a paste goes through the same filter as typed keys.
void TForm1::WireHandlers()
{
    for (const FieldFacts& facts : kFields) {
        const FieldHandlers handlers = HandlersFor(facts.kind);
        TEdit* edit = Edit(facts.field);
        if (handlers.onKeyPress) {
            edit->SetOnKeyPress([onKeyPress = handlers.onKeyPress](char& key) { onKeyPress(*Form1, key); });
            edit->SetOnPaste([onKeyPress = handlers.onKeyPress](const std::string& pasted) {
                return EinfuegeText(onKeyPress, pasted);
            });
        }
        if (handlers.onExit) edit->SetOnExit([onExit = handlers.onExit, edit] { onExit(*edit); });
    }

    connect(Btn_Berechne_Verteilungen, &QPushButton::clicked, this,
            [this] { RunEventHandler([this] { Btn_Berechne_VerteilungenClick(); }); });
    connect(Btn_Berechne_Verteilungen, &TButton::arrowPressed, this, &TForm1::ArrowFromButton);
    for (QWidget* group : groups)
        connect(static_cast<TGroupBox*>(group), &TGroupBox::arrowPressed, this, &TForm1::ArrowFromButton);
}

bool TForm1::focusNextPrevChild(bool next)
{
    // A group holding the focus (reached with the arrows on the button)
    // continues with its own first stop on Tab, and with the stop before it on
    // Shift+Tab.
    for (QWidget* group : groups) {
        if (focusWidget() != group) continue;
        qsizetype first = 0;
        while (first < tabStops.size() && tabStops[first]->parentWidget() != group) ++first;
        const qsizetype target = next ? first : (first + tabStops.size() - 1) % tabStops.size();
        tabStops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return TForm::focusNextPrevChild(next);
}

void TForm1::ArrowFromButton(bool forward)
{
    const QList<QWidget*> ring = QList<QWidget*>{Btn_Berechne_Verteilungen} + groups;
    const qsizetype at = ring.indexOf(focusWidget());
    if (at < 0) return;
    const qsizetype to = (at + (forward ? 1 : ring.size() - 1)) % ring.size();
    ring[to]->setFocus(Qt::OtherFocusReason);
}

void TForm1::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!shownBefore) {
        shownBefore = true;
        Btn_Berechne_Verteilungen->setFocus(Qt::OtherFocusReason);
    }
}

// The run itself goes on another thread so that the window stays alive
// during long calculations; it reads and writes this window's fields.
void TForm1::Btn_Berechne_VerteilungenClick()
{
    runner->Start();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    runner->Cancel();
    TForm::closeEvent(event);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: an outer group box framing six distribution groups and the
// button "S t a r t", built from the main form's description. Its handlers
// only forward: key presses to the field's filter and exits to the field's
// check (both by the field's kind), the click to the calculation run.

#include <array>
#include <map>

#include "form/main_menu.h"

#include "run/fields.h"
#include "window/TEdit.h"
#include "window/TForm.h"
#include "window/calculation_runner.h"
#include "window/controls.h"

namespace kalmira {

class TForm1 : public TForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The button "S t a r t" and the field controls; the window's other
    // controls are found by their object names.
    TButton* Btn_Berechne_Verteilungen = nullptr;
    TEdit* Edit(Field field) const { return fields[static_cast<std::size_t>(field)]; }

    // Starts the calculation run.
    void Btn_Berechne_VerteilungenClick();

    // The 31 tab stops in order.
    QList<QWidget*> TabStops() const { return tabStops; }

    // The calculation started by "S t a r t", running off the window's thread.
    CalculationRunner& Runner() { return *runner; }

    // The menu bar's entry for the command.
    QAction* MenuAction(MenuCommand command) const { return menuActions.at(command); }

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    // Closing during a run stops it (and closes its open box, if any); the
    // program ends as always.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void WireHandlers();
    std::map<MenuCommand, QAction*> menuActions;
    // On the button, arrows move among the button and the six groups.
    void ArrowFromButton(bool forward);
    bool shownBefore = false;
    CalculationRunner* runner = nullptr;
    std::array<TEdit*, kFieldCount> fields{};
    // The six distribution groups, in the order the arrows visit them.
    QList<QWidget*> groups;
    QList<QWidget*> tabStops;
};

// The one main window, set when it is built and cleared when it goes.
extern TForm1* Form1;

}  // namespace kalmira

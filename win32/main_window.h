// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as native Win32 controls, built from the main form's
// description: the form with a client area of fixed size (scroll bars when
// the window is smaller, which the wheel and the focus move too), group boxes
// drawn here, panels and labels as static controls, the fields as edit
// controls and "S t a r t" as a push button. Every control tells screen
// readers the form's name for it (win32/accessibility.h).
//
// The focus moves of the window give the field being left its exit check
// before the new control gets the focus: Tab, Shift+Tab, Enter (SelectNext)
// and a mouse press on another control. If the check gives the focus back to
// the field, the move is abandoned: the target gets neither the focus nor the
// press, so a press on the button does not click it. The system moves the
// focus before the field hears of it, so the moves are caught where they
// start: the keys and presses in the controls' own message procedures.
//
// Above the controls the menu bar of form/main_menu.h; the editing keys work
// in the fields, and a paste (Strg+V, Umschalt+Einfg, the field's context
// menu, Bearbeiten > Einfügen) goes through the field's filter (EinfuegeText).
// Each parameter field has its tooltip.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/main_form.h"
#include "form/main_menu.h"
#include "input/UZahlenEditfeldCheck.h"
#include "run/fields.h"
#include "win32/calculation_runner.h"

namespace kalmira {

class MainWindow : public FocusWindow {
public:
    // Builds the window, hidden. Throws std::runtime_error if the system
    // refuses a window.
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return form; }
    // Shows the window as `showCommand` asks, the focus on "S t a r t".
    void Show(int showCommand);

    // The control of that name in the description, or null.
    HWND Control(std::string_view name) const;
    HWND Edit(Field field) const { return edits[static_cast<std::size_t>(field)]; }
    HWND StartButton() const { return button; }
    // The area the controls lie on; it keeps its size whatever the window's.
    HWND ClientArea() const { return client; }
    CalculationRunner& Runner() { return *runner; }

    // Places and sizes every control, its font and the window for a screen
    // of `dpi` dots per inch: the layout scaled as a whole. Done at the start
    // and whenever the window moves to a screen of another scale.
    void ScaleTo(int dpi);
    int Dpi() const { return dpi; }

    // Moves the focus to the next control in tab order, the field check
    // included, before returning (what Enter in a parameter field asks for).
    void SelectNext() override;

    // Called as the window goes, its controls still there.
    void SetOnDestroy(std::function<void()> handler) { onDestroy = std::move(handler); }

    // For every message of the thread before it is dispatched: true when it
    // must not be (input held back during a run, or a key of the menu
    // served: F1, Strg+Q).
    bool PreTranslate(const MSG& message);

    // The menu bar, and the identifier of a command's entry (WM_COMMAND).
    HMENU MenuBar() const { return menuBar; }
    static UINT MenuId(MenuCommand command) { return kFirstMenuId + static_cast<UINT>(command); }
    // The tooltips of the parameter fields.
    HWND ToolTips() const { return toolTips; }
    // What opens the help page, a file installed beside the program: the
    // system's browser unless set otherwise (a test records the path).
    void SetHelpOpener(std::function<void(const std::wstring& path)> opener) { openHelp = std::move(opener); }

    // What opens "Tabelle und Diagramm" (win32/companion_window.h), set by
    // whoever makes the companions: a group's to open (Strg+T in the group,
    // Datei > Tabelle und Diagramm …, a right click on a group), a parameter
    // field that changed, and the companions' keys, looked at before the
    // window's own.
    struct CompanionHooks {
        std::function<void(FieldGroup)> open;
        std::function<void(Field)> fieldChanged;
        std::function<bool(MSG&)> preTranslate;
    };
    // Offers the menu's entry while `hooks.open` is set.
    void SetCompanionHooks(CompanionHooks hooks);
    // The group the focus is in, if it is in one.
    std::optional<FieldGroup> FocusedGroup() const;

    struct ControlRecord;

private:
    static LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM);

    static constexpr UINT kFirstMenuId = 0x7000;

    void BuildForm();
    void BuildMenu();
    void BuildControls();
    void BuildToolTips();
    void OnMenuCommand(MenuCommand command);
    // Greys the editing entries that do not apply to the focused field.
    void UpdateEditMenu(HMENU menu);
    // Every parameter and result (ResultLines) on the clipboard.
    void CopyResults();
    // The clipboard's text through the field's filter, or a beep.
    void PasteInto(ControlRecord& field);
    void ShowHelp();
    void ShowAbout();
    // At the designed place, or moved and sized onto a screen too small.
    void PlaceOnScreen();
    LRESULT OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The messages controls send to their container, all answered here.
    bool OnChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT OnContainerMessage(ControlRecord* container, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnControlMessage(ControlRecord& control, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintGroupBox(ControlRecord& box);
    // The group box a group's fields lie in.
    HWND GroupBoxOf(FieldGroup group) const;
    void OpenCompanion(FieldGroup group);

    // Runs the exit check of the focused field, if it has one; false if the
    // focus must stay.
    bool MayLeaveFocusedField();
    // Tab and Shift+Tab from the focused control.
    void Tab(bool forward);
    // On the button, arrows move among the button and the six groups.
    void ArrowFromButton(bool forward);
    LRESULT TypeInto(ControlRecord& field, WPARAM character, LPARAM lParam);
    void FocusStop(HWND stop);
    // The focus to the control that had it last, "S t a r t" at first.
    void FocusLast();
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);
    // Scrolls the form so that the control, getting the focus, shows.
    void BringIntoView(HWND control);
    ControlRecord* RecordOf(HWND control) const;

    HWND form = nullptr;
    HMENU menuBar = nullptr;
    HACCEL menuKeys = nullptr;
    HWND toolTips = nullptr;
    std::function<void(const std::wstring&)> openHelp;
    HWND client = nullptr;
    HWND button = nullptr;
    HWND lastFocus = nullptr;
    int dpi = 96;
    FieldEdits edits{};
    std::vector<std::unique_ptr<ControlRecord>> controls;
    std::vector<HWND> tabStops;
    // The six distribution groups, in the order the arrows visit them.
    std::vector<HWND> groups;
    std::unique_ptr<CalculationRunner> runner;
    std::function<void()> onDestroy;
    CompanionHooks companionHooks;
};

// Dispatches the thread's messages until the window is closed; the exit code.
int RunMessageLoop(MainWindow& window);

}  // namespace kalmira

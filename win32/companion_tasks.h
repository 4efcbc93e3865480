// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The school's tasks in the Windows companion of the binomial distribution:
// the list of the tasks and the inputs of the chosen one, each drawn as
// tasks::TaskInputs describes it (a field, a list to choose from, or a list
// that also takes a typed text). The window keeps kMostTaskInputs places,
// each a caption and the three kinds of control, and shows in each what the
// chosen task has there. What the tasks ask and answer is decided in tasks/
// and companion_form/; this only makes, shows and places the controls and
// reads their texts, as the Qt companion's task row does.

#include <windows.h>

#include <string>
#include <vector>

#include "companion_form/companion_form.h"
#include "tasks/task_choice.h"

namespace kalmira {

class CompanionTasks {
public:
    // Made as children of `window` in tab order after the controls made
    // before (the task choice), the list with the id `listId`, the places'
    // controls from `firstInputId` on.
    CompanionTasks(HWND window, HFONT font, int listId, int firstInputId);

    HWND List() const { return list; }
    // The control the chosen task's input `i` is shown in (its field or its
    // list); null beyond the task's inputs.
    HWND Input(std::size_t i) const;
    // The edit controls that take typed text (the fields and the edit parts
    // of the lists that take one): the window filters their keys as the
    // companion's fields.
    std::vector<HWND> TypedFields() const;

    tasks::TaskKind Chosen() const;
    const std::vector<tasks::TaskInput>& Inputs() const { return inputs; }
    // The inputs' texts in the task's order: a field's and a typed list's
    // in Windows-1252, a fixed choice's as its entry reads (UTF-8).
    std::vector<std::string> Texts() const;

    // Shows the chosen task's inputs with their captions and initial texts.
    void ShowInputs(char separator);

    // What a command of these controls changed: the task (its inputs are
    // shown anew, the choice of the tasks is to be checked and asked), an
    // input chosen from a list (asked where the tasks are the choice).
    enum class Change { None, Task, Input };
    Change OnCommand(int id, int code) const;

    // The list at (listLeft, top), `line` high; the chosen task's inputs
    // on the row below, from `rowLeft` on. Returns the height both rows
    // take with `gap` after each.
    int Layout(int listLeft, int rowLeft, int top, int line, int gap, int dpi);

private:
    struct Place {
        HWND caption = nullptr;
        HWND field = nullptr;  // a typed number
        HWND fixed = nullptr;  // one of a few texts
        HWND typed = nullptr;  // one of a few numbers, or another typed
    };
    HWND window;
    HFONT font;
    HWND list = nullptr;
    std::vector<Place> places;
    std::vector<tasks::TaskInput> inputs;
};

}  // namespace kalmira

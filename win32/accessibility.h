// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What screen readers get for the windows' controls through the system's
// accessibility interface (IAccessible): each control's name, role and
// description as the form describes it, the same the Qt window gives; for
// the companion "Tabelle und Diagramm" as its controls' table
// (companion_form) names them, the same the Qt companion gives.
//
// The system's own object for a control (its standard proxy) names an edit
// after the static before it in z-order, reads Symbol captions as the Latin
// letters they are stored as and knows the group boxes, drawn by the window,
// only as plain windows. So each control answers WM_GETOBJECT itself with
// the standard proxy wrapped: name, role and description from the form,
// everything else (value, state, place, parent and children, the focus) as
// the proxy says. The system's dynamic annotation (IAccPropServices) would do
// the same on Windows, but Wine does not implement it, and the window's tests
// run there.
//
// The thread that makes the windows must have COM initialised (a screen
// reader's request is answered by marshalling the object).

#include <windows.h>

#include <string>

#include "companion_form/companion_form.h"
#include "form/main_form.h"

namespace kalmira {

struct SpokenControl {
    std::wstring name;
    long role;  // ROLE_SYSTEM_...
    // Said after the name: a parameter field's tooltip, as the Qt window's
    // fields give theirs; empty for none.
    std::wstring description;
};

// What a screen reader says for the control: SpokenNameOf, the role of its
// kind (group boxes as groupings), its field's tooltip.
SpokenControl SpokenControlOf(const Control& control);

// What a screen reader says for a control of the group's companion:
// AccessibleNameOf, the role the Qt companion's widget of its kind has (a
// label static text, a choice a radio button, a field text, the table a
// table, the chart, a plain widget there, a client area), no description.
SpokenControl SpokenControlOf(CompanionControl control, FieldGroup group);

// From now on the control answers the accessibility interface with `spoken`,
// until it is destroyed.
void AnswerScreenReaders(HWND control, SpokenControl spoken);

}  // namespace kalmira

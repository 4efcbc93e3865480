// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A form description made into Qt controls on a TForm: the form's own title,
// font, colour, size and place, then every control in the description's
// order, the labels' painting order and the tab chain.

#include <QList>

#include "form/main_form.h"
#include "window/TForm.h"

namespace kalmira {

// The controls made, in the order of `description.controls`. Handlers are
// the form's to wire.
QList<QWidget*> BuildForm(TForm& form, const FormDescription& description);

}  // namespace kalmira

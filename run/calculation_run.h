// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one command of the program: read the parameter texts group by group,
// compute, and write each result the moment it is ready.

#include "run/fields.h"

namespace kalmira {

// Throws EConvertError or EMathError at the first bad text or fault; fields
// written before that keep their new texts, later ones are not touched.
// `separator` is the decimal separator as the run's starter read it at the
// start; every text of the run is read and written with it.
void RunCalculation(FieldTexts& fields, char separator);

}  // namespace kalmira

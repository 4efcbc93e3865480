// SPDX-License-Identifier: GPL-3.0-or-later
#include "x87/errors.h"

namespace kalmira {

// Texts are Windows-1252: \xFC is u-umlaut.
EInvalidOp::EInvalidOp() : EMathError("Ung\xFCltige Gleitkommaoperation") {}
EZeroDivide::EZeroDivide() : EMathError("Gleitkommadivision durch Null") {}
EOverflow::EOverflow() : EMathError("Gleitkomma\xFC" "berlauf") {}

// The field text is pasted in by concatenation, never used as a format: a "%"
// in a field stays a "%".
EConvertError KeinIntegerwert(const std::string& text)
{
    return EConvertError("'" + text + "' ist kein g\xFCltiger Integerwert");
}

EConvertError KeinGleitkommawert(const std::string& text)
{
    return EConvertError("'" + text + "' ist kein g\xFCltiger Gleitkommawert");
}

}  // namespace kalmira

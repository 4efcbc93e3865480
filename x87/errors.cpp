// SPDX-License-Identifier: GPL-3.0-or-later
#include "x87/errors.h"

#include "encoding/cp1252_literal.h"

namespace kalmira {

EInvalidOp::EInvalidOp() : EMathError("Ungültige Gleitkommaoperation"_cp1252) {}
EZeroDivide::EZeroDivide() : EMathError("Gleitkommadivision durch Null") {}
EOverflow::EOverflow() : EMathError("Gleitkommaüberlauf"_cp1252) {}

// The field text is pasted in by concatenation, never used as a format: a "%"
// in a field stays a "%".
EConvertError KeinIntegerwert(const std::string& text)
{
    return EConvertError("'" + text + "' ist kein gültiger Integerwert"_cp1252);
}

EConvertError KeinGleitkommawert(const std::string& text)
{
    return EConvertError("'" + text + "' ist kein gültiger Gleitkommawert"_cp1252);
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter fields as kalmira-calc has them: the FIELD=TEXT words given,
// every other field with its initial text, written with the run's decimal
// separator as the window writes it with its comma. An error scanning a
// field's text names that field, since the command line, unlike the window,
// cannot point at it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questions/questions.h"
#include "run/fields.h"
#include "x87/errors.h"

namespace kalmira {

// The FIELD=TEXT words in the order given (texts in Windows-1252).
using GivenTexts = std::vector<std::pair<Field, std::string>>;

// The initial text of a parameter field with `separator` in place of its
// comma ("0,7" is "0.7" at "."), so that a field not given reads at every
// separator the command line accepts.
std::string InitialText(const FieldFacts& field, char separator);

// The 16 parameter fields' texts; writing a read-out field only keeps its
// text (a caller that prints results overrides SetText). Remembers the field
// whose text was read last: the run and ReadParameters scan each text as
// soon as they read it, so a scan's error is about that field.
class GivenFields : public FieldTexts {
public:
    GivenFields(const GivenTexts& given, char separator);
    std::string Text(Field field) const override;
    void SetText(Field field, const std::string& text) override;
    std::optional<Field> LastRead() const { return lastRead; }

private:
    std::vector<std::string> texts;
    mutable std::optional<Field> lastRead;
};

// A text that did not scan, said with where it came from in front:
// "Feld Edit_p_BinVert: '0.7' ist kein gültiger Gleitkommawert" for a field,
// "Option --interval: ..." for an option's value. Windows-1252, as `error`.
EConvertError ConvertErrorIn(const EConvertError& error, const std::string& place);
std::string FieldPlace(Field field);
std::string OptionPlace(std::string_view option);

// The group's parameters read from the given fields (questions::
// ReadParameters); a text that does not scan throws its EConvertError with
// the field named (ConvertErrorIn).
questions::Parameters ReadGivenParameters(const GivenTexts& given, FieldGroup group, char separator);

}  // namespace kalmira

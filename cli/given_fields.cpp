// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/given_fields.h"

#include "numbertext/decimal_separator.h"

namespace kalmira {

std::string InitialText(const FieldFacts& field, char separator)
{
    std::string text(field.initialText);
    for (char& c : text)
        if (c == ',') c = separator;
    return text;
}

GivenFields::GivenFields(const GivenTexts& given, char separator) : texts(kFieldCount)
{
    for (const FieldFacts& field : kParameterFields)
        texts[static_cast<std::size_t>(field.field)] = InitialText(field, separator);
    for (const auto& [field, text] : given) texts[static_cast<std::size_t>(field)] = text;
}

std::string GivenFields::Text(Field field) const
{
    lastRead = field;
    return texts[static_cast<std::size_t>(field)];
}

void GivenFields::SetText(Field field, const std::string& text)
{
    texts[static_cast<std::size_t>(field)] = text;
}

EConvertError ConvertErrorIn(const EConvertError& error, const std::string& place)
{
    return EConvertError(place + ": " + error.Message());
}

std::string FieldPlace(Field field)
{
    return "Feld " + std::string(Facts(field).name);
}

std::string OptionPlace(std::string_view option)
{
    return "Option " + std::string(option);
}

questions::Parameters ReadGivenParameters(const GivenTexts& given, FieldGroup group, char separator)
{
    const GivenFields fields(given, separator);
    // The questions read their texts with the separator of the thread.
    const RunSeparator texts(separator);
    try {
        return questions::ReadParameters(fields, group);
    } catch (const EConvertError& error) {
        if (!fields.LastRead()) throw;
        throw ConvertErrorIn(error, FieldPlace(*fields.LastRead()));
    }
}

}  // namespace kalmira

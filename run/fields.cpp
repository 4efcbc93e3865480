// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/fields.h"

namespace kalmira {

namespace {

// Facts() indexes the table by the field: every row must sit at its field's
// place, parameters before read-outs.
constexpr bool EveryRowAtItsPlace()
{
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (static_cast<std::size_t>(kFields[i].field) != i) return false;
        if ((kFields[i].kind == FieldKind::ReadOut) != (i >= kParameterCount)) return false;
    }
    return true;
}
static_assert(EveryRowAtItsPlace());

}  // namespace

std::string_view DistributionName(FieldGroup group)
{
    switch (group) {
        case FieldGroup::Binomial:
            return "Binomialverteilung";
        case FieldGroup::Hypergeometric:
            return "Hypergeometrische Verteilung";
        case FieldGroup::Poisson:
            return "Poissonverteilung";
        case FieldGroup::Geometric:
            return "Geometrische Verteilung";
        case FieldGroup::Normal:
            return "Normalverteilung";
        case FieldGroup::Exponential:
            break;
    }
    return "Exponentialverteilung";
}

std::optional<Field> ParameterFieldNamed(std::string_view name)
{
    for (const auto& field : kParameterFields)
        if (field.name == name) return field.field;
    return std::nullopt;
}

}  // namespace kalmira

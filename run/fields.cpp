// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/fields.h"

namespace kalmira {

const ParameterField* FindParameterField(std::string_view name)
{
    for (const auto& field : kParameterFields)
        if (field.name == name)
            return &field;
    return nullptr;
}

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loop the cumulative functions are defined as: term(first) + ... +
// term(last), each a complete single-term call, added in increasing order
// with every addition checked.

#include <cstdint>

#include "x87/extended.h"
#include "x87/fpu_setting.h"

namespace kalmira {

template <class Term>
extended AddInOrder(std::int64_t first, std::int64_t last, const Term& term)
{
    extended s = 0.0L;
    for (std::int64_t i = first; i <= last; ++i) s = Checked::Add(s, term(static_cast<std::int32_t>(i)));
    return s;
}

}  // namespace kalmira

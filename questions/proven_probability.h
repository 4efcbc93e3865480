// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The proven text of a probability known within a bound, as every answer of
// the questions is given: for callers that combine the questions' ranges
// themselves (a sum of two tails, a range under another p).

#include <functional>
#include <optional>

#include "bounded/wide.h"
#include "questions/questions.h"

namespace kalmira::questions {

// The text both ends of the bound give (ReellAlsText(.., 12, 11)), or where
// they differ that of `exact` (the exact value, where the caller has one);
// else QuestionError saying that the 12 digits cannot be proven.
Probability ProvenProbability(const bounded::Value& value,
                              const std::function<std::optional<bounded::quad>()>& exact = {});

}  // namespace kalmira::questions

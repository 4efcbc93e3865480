// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The smallest number of trials (Mindestanzahl) for a binomial distribution
// with a given p: the smallest n with P(X ≥ k) ≥ β ("mindestens k Treffer
// mit mindestens β", k = 1 the classic "mindestens einer"), or the smallest
// n with P(X ≤ k) ≤ β. Both probabilities are monotone in n, so the answer
// is the first n of a search, each comparison decided exactly
// (tasks/decided.h); equality counts as reached (≥ β, ≤ β). The answer
// gives the probability at n and at n − 1, so that the jump shows.

#include <cstdint>
#include <optional>
#include <vector>

#include "questions/questions.h"
#include "tasks/task_lines.h"

namespace kalmira::tasks {

enum class SmallestNCondition {
    AtLeastK,  // P(X >= k) >= beta
    AtMostK,   // P(X <= k) <= beta
};

struct SmallestNTask {
    SmallestNCondition condition = SmallestNCondition::AtLeastK;
    extended p = 0.5L;
    std::int32_t k = 1;
    extended beta = 0.9L;
};

struct SmallestNAnswer {
    std::int32_t n = 0;
    questions::Probability atN;
    std::optional<questions::Probability> beforeN;  // at n - 1, for n >= 1
    std::vector<TaskLine> lines;
    TaskChart chart;
};

// Checks 0 < p <= 1, 0 < β < 1, k >= 0 (QuestionError); refuses an n
// beyond 2147483647.
SmallestNAnswer AnswerSmallestN(const SmallestNTask& task);

}  // namespace kalmira::tasks

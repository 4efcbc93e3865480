// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The confidence interval for the p of a binomial distribution from k
// successes in n trials at the level γ (Konfidenzintervall), twice, each
// named as what it is:
//  - Clopper–Pearson (exact): the p_L with P(X ≥ k) = (1 − γ)/2 under p_L
//    (0 for k = 0) and the p_U with P(X ≤ k) = (1 − γ)/2 under p_U (1 for
//    k = n), found by halving with every comparison proven (tasks/decided.h)
//    until both ends of the bracket give the same 12-digit text;
//  - from the sigma rule: the p with |k/n − p| ≤ c √(p (1 − p) / n), c the
//    normal quantile with 2Φ(c) − 1 = γ (the interval Wilson gave), from
//    the closed form in the quad arithmetic.

#include <cstdint>
#include <vector>

#include "questions/questions.h"
#include "tasks/task_lines.h"

namespace kalmira::tasks {

struct ConfidenceTask {
    std::int32_t n = 0;
    std::int32_t k = 0;
    extended gamma = 0.95L;
};

struct Interval {
    questions::Probability lower, upper;
};

struct ConfidenceAnswer {
    Interval clopperPearson;
    extended c = 0;  // the sigma rule's factor
    Interval sigmaRule;
    std::vector<TaskLine> lines;
    TaskChart chart;
};

// Checks n >= 1, 0 <= k <= n, 0 < γ < 1 (QuestionError) and answers.
ConfidenceAnswer AnswerConfidence(const ConfidenceTask& task);

}  // namespace kalmira::tasks

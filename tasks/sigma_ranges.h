// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The σ range (σ-Umgebung) of a binomial distribution for a factor c: the
// integers k with μ − cσ ≤ k ≤ μ + cσ (the ends belong to it), their exact
// probability and the normal approximation's 2Φ(c) − 1, and whether the
// rule of thumb σ > 3 (Laplace-Bedingung) holds.
//
// Whether an integer lies inside is decided exactly for p and c as typed
// (tasks/exact_decimal.h): k is inside exactly when (k − n p)² ≤ c² n p
// (1 − p), an identity of integers once p and c are written as decimal
// fractions, so that n = 100, p = 0,2, c = 2 gives {12; …; 28}, both ends
// exactly on μ ± 2σ.

#include <cstdint>
#include <vector>

#include "questions/questions.h"
#include "tasks/task_lines.h"

namespace kalmira::tasks {

// The factors the schools use, as texts with the comma (the window offers
// them to choose from).
inline constexpr const char* kSigmaFactors[] = {"1", "2", "3", "1,64", "1,96", "2,58"};

struct SigmaRange {
    std::int32_t n = 0;
    extended p = 0.5L;
    extended c = 1.96L;
};

struct SigmaRangeAnswer {
    // The integers inside: first .. last, empty where first > last.
    std::int64_t first = 0, last = -1;
    questions::Probability exact;        // P(first <= X <= last)
    questions::Probability approximate;  // 2 Φ(c) − 1
    bool laplace = false;                // σ > 3
    std::vector<TaskLine> lines;
    TaskChart chart;
};

// Checks n >= 1, 0 <= p <= 1, 0 < c <= 100 (QuestionError) and answers.
SigmaRangeAnswer AnswerSigmaRange(const SigmaRange& range);

}  // namespace kalmira::tasks

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The normal approximation of a binomial P(a ≤ X ≤ b) beside the exact
// value (Näherung): Φ((b − μ)/σ) − Φ((a − μ)/σ) without, and
// Φ((b + ½ − μ)/σ) − Φ((a − ½ − μ)/σ) with the continuity correction,
// so that a teacher can show where it is good. μ and σ are the nearest
// extended to n p and √(n p (1 − p)), the texts of all three proven as the
// questions' (questions/questions.h).

#include <cstdint>
#include <vector>

#include "questions/questions.h"
#include "tasks/task_lines.h"

namespace kalmira::tasks {

struct ApproximationTask {
    std::int32_t n = 0;
    extended p = 0.5L;
    std::int64_t a = 0, b = 0;
};

struct ApproximationAnswer {
    questions::Probability exact, plain, corrected;
    std::vector<TaskLine> lines;
    TaskChart chart;
};

// Checks n >= 1, 0 < p < 1 (σ > 0), a <= b (QuestionError) and answers.
ApproximationAnswer AnswerApproximation(const ApproximationTask& task);

}  // namespace kalmira::tasks

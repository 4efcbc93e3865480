// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The significance test for the p of a binomial distribution
// (Signifikanztest): X ~ B(n, p₀) under the null hypothesis.
//
// The conventions, as the answer's lines say them:
//  - The rejection region (Ablehnungsbereich) is the largest region at the
//    side of the alternative whose probability under p₀ is at most α: "at
//    most" includes equality, so a region whose probability is exactly α
//    belongs to the test (P(X ≤ g) ≤ α, never < α).
//  - linksseitig (H₁: p < p₀): {0; …; g}, g the largest with P(X ≤ g) ≤ α.
//    rechtsseitig (H₁: p > p₀): {g; …; n}, g the smallest with
//    P(X ≥ g) ≤ α.
//    beidseitig (H₁: p ≠ p₀): both, each side with α/2 (α split in
//    halves, as the German school books do), so the actual error of the
//    first kind is the sum of the two sides and at most α.
//  - A side whose single outermost value already has a probability above
//    its α is empty: that side never rejects.
// Every boundary is decided exactly (tasks/decided.h) or refused.

#include <cstdint>
#include <optional>
#include <vector>

#include "questions/questions.h"
#include "tasks/task_lines.h"

namespace kalmira::tasks {

enum class TestSide { Left, Right, TwoSided };

struct SignificanceTest {
    TestSide side = TestSide::TwoSided;
    std::int32_t n = 0;
    extended p0 = 0.5L;
    extended alpha = 0.05L;
    std::optional<extended> p1;  // the true p for the error of the second kind
};

struct TestAnswer {
    // The rejection region: k <= lowerEnd or k >= upperEnd; lowerEnd -1 and
    // upperEnd n + 1 where a side is empty or not tested.
    std::int64_t lowerEnd = -1;
    std::int64_t upperEnd = 0;
    // P(X <= lowerEnd) and P(X >= upperEnd) under p₀ for the sides tested.
    std::optional<questions::Probability> lowerTail, upperTail;
    questions::Probability firstKind;                         // the actual error of the first kind
    std::optional<questions::Probability> secondKind, power;  // with p₁
    std::vector<TaskLine> lines;
    TaskChart chart;
};

// Checks n >= 1, 0 <= p₀ <= 1, 0 < α < 1, 0 <= p₁ <= 1 (QuestionError) and
// answers.
TestAnswer AnswerSignificanceTest(const SignificanceTest& test);

}  // namespace kalmira::tasks

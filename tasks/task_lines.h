// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a school task answers: German lines LABEL=TEXT, one answer each, the
// value after the last "=" (a label may hold "=" itself, as in "p = 0,5").
// Both parts are UTF-8: the labels need "≤", "σ", "α", "β", which the
// program's code page lacks; the number texts are the questions' texts
// (questions/questions.h), converted.
//
// And the small texts the answers are written from: a set of integers, an
// integer, a probability.

#include <cstdint>
#include <string>
#include <vector>

#include "questions/questions.h"
#include "x87/extended.h"

namespace kalmira::tasks {

struct TaskLine {
    std::string label;
    std::string text;
};

// What a task's chart shows: the distribution's bars, the region its
// answer is about shaded (a <= k <= b, or the two tails k <= a and k >= b
// of a test's rejection region), and the caption above them (UTF-8).
struct TaskChart {
    enum class Shade { None, Interval, Tails };
    questions::Parameters distribution;
    Shade shade = Shade::None;
    std::int64_t a = 0, b = -1;
    std::string caption;
};

// An integer as the program writes it (GanzAlsText, any int64).
std::string WholeText(std::int64_t value);

// {a; …; b}, {a} or "∅" for a > b: the integers a to b, as German schools
// write them.
std::string IntegerSetText(std::int64_t a, std::int64_t b);

// A value given as the program's number texts write it (12 digits,
// ReellAlsText(value, 12, 11)), UTF-8: for the parameters a line names.
std::string RealText(extended value);

// A proven probability's text, UTF-8.
std::string ProbabilityText(const questions::Probability& p);

}  // namespace kalmira::tasks

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira-calc's school tasks for the binomial distribution (tasks/): the
// options and the lines that answer them, LABEL=TEXT, one answer a line,
// the text after the last "=" (labels and texts UTF-8):
//   --test=links|rechts|beidseitig --alpha=A --p0=P [--p1=P]
//                     the significance test at the n field
//   --min-n=BETA      the smallest n with P(X ≥ k) ≥ BETA (p and k fields)
//   --min-n-lower=BETA  the smallest n with P(X ≤ k) ≤ BETA
//   --sigma=C         the σ range μ ± Cσ (n and p fields)
//   --confidence=GAMMA [--successes=K]
//                     the confidence intervals from K (else the k field)
//                     successes in n trials
//   --approx=A:B      P(A ≤ X ≤ B) exactly and by the normal approximation
// The tasks are answered in the order given, after the questions of --dist
// (which may only be binomial with them).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/given_fields.h"
#include "cli/question_options.h"
#include "tasks/task_lines.h"

namespace kalmira {

struct TaskOptions {
    enum class Kind { Test, SmallestN, SmallestNLower, Sigma, Confidence, Approximation };
    struct Task {
        Kind kind;
        std::vector<std::string> texts;  // Windows-1252: the option's value(s)
    };
    std::vector<Task> tasks;
    // The settings of --test and --confidence (Windows-1252 texts).
    std::optional<std::string> alpha, p0, p1, successes;
};

// Takes `argument` if it is one of the options above (true), setting
// `usageError` where it is malformed; false for every other argument.
bool ParseTaskOption(std::string_view argument, TaskOptions& options, std::string& usageError);

// Whether a task or one of its settings was given.
bool AsksTasks(const TaskOptions& options);

// The usage error of the tasks as a whole (--check, --dist other than
// binomial, --test without --alpha or --p0, a setting without its task),
// or nothing.
std::optional<std::string> TaskUsageError(const TaskOptions& options, const QuestionOptions& questions,
                                          bool check);

// Every task's lines, handed to `give` in order as each is computed (none
// with `give` empty), and the last task's chart. A task that cannot be
// answered throws its error (run/error_box_text.h) after the lines before
// it; a text that does not scan names its field or option.
tasks::TaskChart AnswerTasks(const TaskOptions& options, const GivenTexts& fields, char separator,
                             const std::function<void(const tasks::TaskLine&)>& give);

// A task's chart (the test's rejection region shaded, a σ range's or an
// interval's values, ...) in SVG, 640 x 400, its tick labels written with
// `separator`.
std::string TaskChartSvg(const tasks::TaskChart& chart, char separator);

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The school's tasks as a window offers them: the five choices with their
// German names, the inputs each asks for (a caption, an initial text, and
// for some a list to choose from), and the answer to the texts typed there,
// for the binomial distribution whose parameters the window reads. A
// window only draws the inputs and the answer's lines and chart.

#include <string>
#include <vector>

#include "questions/questions.h"
#include "tasks/task_lines.h"

namespace kalmira::tasks {

enum class TaskKind { Test, SmallestN, SigmaRange, Confidence, Approximation };

inline constexpr TaskKind kTaskKinds[] = {TaskKind::Test, TaskKind::SmallestN, TaskKind::SigmaRange,
                                          TaskKind::Confidence, TaskKind::Approximation};

// "Signifikanztest", "Mindestanzahl", "σ-Umgebung", "Konfidenzintervall",
// "Näherung" (UTF-8).
std::string TaskName(TaskKind kind);

// One input of a task: its caption (UTF-8), its initial text, and, where
// the task takes one of a few texts, those; `typed` says whether another
// text may be typed instead (the σ range's c). Number texts are written
// with `separator` and are the same in Windows-1252 and UTF-8 (digits and
// the separator); the texts of a choice that cannot be typed (the test's
// side, the smallest n's condition) are UTF-8 and are given back as they
// are.
struct TaskInput {
    std::string caption;
    std::string initial;
    std::vector<std::string> choices;
    bool typed = true;
};
std::vector<TaskInput> TaskInputs(TaskKind kind, char separator);

struct TaskResult {
    std::vector<TaskLine> lines;
    TaskChart chart;
};

// The task answered for the binomial distribution `binomial` (its n, p and
// k) from the texts of its inputs, in TaskInputs' order, read with the
// calling thread's separator. A text that does not scan throws the scan's
// EConvertError; a task that cannot be answered its QuestionError.
TaskResult AnswerTask(TaskKind kind, const questions::Parameters& binomial,
                      const std::vector<std::string>& texts);

}  // namespace kalmira::tasks

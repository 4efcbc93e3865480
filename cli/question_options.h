// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira-calc's questions after P(X = k) and P(X <= k): the options
// --dist, --interval, --upper, --quantile and --table, and the lines that
// answer them (questions/questions.h computes the answers). One answer a
// line, LABEL=TEXT with the text after the last "=":
//   P(A ≤ X ≤ B)=TEXT        --interval=A:B
//   P(X ≥ k)=TEXT            --upper, discrete (at the group's k field)
//   P(X > x)=TEXT            --upper, continuous (at the group's x field)
//   Quantil(Q)=K or =X       --quantile=Q
// and a table as CSV: a header line, then one row per point, its columns
// separated by ";" when the decimal separator is "," (as German spreadsheets
// expect), by "," otherwise.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/given_fields.h"
#include "run/fields.h"

namespace kalmira {

struct QuestionOptions {
    std::optional<FieldGroup> distribution;
    enum class Kind { Interval, Upper, Quantile, Table };
    struct Question {
        Kind kind;
        std::vector<std::string> texts;  // Windows-1252: A, B; Q; FROM, TO[, STEP]
    };
    std::vector<Question> questions;  // answered in the order given
    // A chart of the distribution (--chart=FILE.svg) joins here, drawn by
    // the caller after AnswerQuestions has given its lines.
};

// Takes `argument` if it is one of the options above (true), and then sets
// `usageError` where it is malformed (an unknown distribution, no ":" in
// A:B, ...). False for every other argument.
bool ParseQuestionOption(std::string_view argument, QuestionOptions& options, std::string& usageError);

// Whether any question option was given.
bool AsksQuestions(const QuestionOptions& options);

// The usage error of the options as a whole (questions without --dist,
// --dist without a question, questions with --check), or nothing.
std::optional<std::string> QuestionUsageError(const QuestionOptions& options, bool check);

// One output line: a UTF-8 prefix (labels hold "≤") and a Windows-1252 text.
struct QuestionLine {
    std::string utf8Prefix;
    std::string cp1252Text;
};

// Every answer's lines, handed to `give` in order as each is computed (a
// table row by row), none kept: the memory a run needs does not grow with
// the questions asked. A question that fails throws its error (as the error
// box would show it, via run/error_box_text.h) after the lines before it
// were given; a text that does not scan names its field or option.
// `fields` are the FIELD=TEXT words; the rest keep their initial texts.
void AnswerQuestions(const QuestionOptions& options, const GivenTexts& fields, char separator,
                     const std::function<void(const QuestionLine&)>& give);

}  // namespace kalmira

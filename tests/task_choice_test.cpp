// SPDX-License-Identifier: GPL-3.0-or-later
// The tasks as a window offers them (tasks/task_choice.h): the five names,
// each task's inputs, and the answer to their texts, which must be the
// task's own (the values of B(10, 1/2) worked by hand: P(X <= 1) = 11/1024,
// P(4 <= X <= 6) = 672/1024 = 0,65625).
#include "tasks/task_choice.h"

#include <gtest/gtest.h>

#include "numbertext/decimal_separator.h"
#include "x87/errors.h"

namespace kalmira::tasks {
namespace {

TEST(TaskChoice, NamesAndInputs)
{
    std::vector<std::string> names;
    for (const TaskKind kind : kTaskKinds) names.push_back(TaskName(kind));
    EXPECT_EQ(names, (std::vector<std::string>{"Signifikanztest", "Mindestanzahl", "σ-Umgebung",
                                               "Konfidenzintervall", "Näherung"}));
    const std::vector<TaskInput> test = TaskInputs(TaskKind::Test, '.');
    ASSERT_EQ(test.size(), 4u);
    EXPECT_EQ(test[0].choices, (std::vector<std::string>{"beidseitig", "links", "rechts"}));
    EXPECT_FALSE(test[0].typed);
    EXPECT_EQ(test[1].initial, "0.05");
    const std::vector<TaskInput> sigma = TaskInputs(TaskKind::SigmaRange, ',');
    ASSERT_EQ(sigma.size(), 1u);
    EXPECT_EQ(sigma[0].choices, (std::vector<std::string>{"1", "2", "3", "1,64", "1,96", "2,58"}));
    EXPECT_TRUE(sigma[0].typed);
}

TEST(TaskChoice, AnswersFromTheTypedTexts)
{
    const RunSeparator comma(',');
    const questions::Parameters b = [] {
        questions::Parameters p = questions::Binomial(10, 0.5L);
        p.k = 1;
        return p;
    }();
    const TaskResult test = AnswerTask(TaskKind::Test, b, {"links", "0,0107421875", "0,5", ""});
    ASSERT_FALSE(test.lines.empty());
    EXPECT_EQ(test.lines[0].text, "{0; 1}");
    EXPECT_EQ(test.chart.shade, TaskChart::Shade::Tails);
    EXPECT_EQ(test.chart.a, 1);
    EXPECT_EQ(test.chart.b, 11);

    // 1 - 2^-n >= 3/4 first at n = 2; 2^-n <= 1/8 with k = 0 needs k from
    // the field, here 1: P(X <= 1) = (n + 1) 2^-n <= 1/8 first at n = 6
    // (7/64 = 0,109375; at n = 5, 6/32).
    EXPECT_EQ(AnswerTask(TaskKind::SmallestN, b, {"P(X ≥ k) ≥ β", "0,75"}).lines[0].text, "2");
    EXPECT_EQ(AnswerTask(TaskKind::SmallestN, b, {"P(X ≤ k) ≤ β", "0,125"}).lines[0].text, "6");

    const TaskResult sigma = AnswerTask(TaskKind::SigmaRange, b, {"1"});
    EXPECT_EQ(sigma.lines[2].text, "{4; …; 6}");
    EXPECT_EQ(sigma.lines[3].text, "0,65625");

    // k from the input, else from the field.
    EXPECT_EQ(AnswerTask(TaskKind::Confidence, b, {"0,9", "0"}).lines[0].text, "0");
    EXPECT_EQ(AnswerTask(TaskKind::Confidence, b, {"0,9", ""}).lines[0].text, "0,1");

    EXPECT_EQ(AnswerTask(TaskKind::Approximation, b, {"4", "6"}).lines[2].text, "0,65625");

    EXPECT_THROW(AnswerTask(TaskKind::SigmaRange, b, {"x"}), EConvertError);
    EXPECT_THROW(AnswerTask(TaskKind::Approximation, b, {"6", "4"}), questions::QuestionError);
}

}  // namespace
}  // namespace kalmira::tasks

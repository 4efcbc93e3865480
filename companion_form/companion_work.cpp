// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion_form/companion_work.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "chart/question_sources.h"
#include "common/run_control.h"
#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "run/error_box_text.h"

namespace kalmira {

namespace {

// A number read from a field, written back as the answer names it.
std::string Shown(extended value)
{
    return Utf8FromCp1252(ReellAlsText(value, 15, 0));
}

// The error box's text of the exception being handled; a stopped work is
// no refusal and goes on up to the worker.
std::string RefusalText()
{
    try {
        throw;
    } catch (const RunCancelled&) {
        throw;
    } catch (...) {
        return ErrorBoxTextOf(std::current_exception());
    }
}

std::atomic<bool> held{false};
std::atomic<int> arrived{0};
std::atomic<int> stoppedWhileHeld{0};

}  // namespace

CompanionAnswer ComputeCompanionAnswer(const CompanionSnapshot& snapshot)
{
    using Question = CompanionSnapshot::Question;
    const questions::Parameters& parameters = snapshot.parameters;
    const FieldGroup group = parameters.group;
    const bool discrete = questions::IsDiscrete(group);
    const RunSeparator texts(snapshot.separator);
    CompanionAnswer result;

    // 1. The answer, or the message that refuses it (the chart then shows
    // no asked area).
    Area area;
    try {
        switch (snapshot.question) {
            case Question::Interval: {
                area.kind = AreaKind::Interval;
                area.a = questions::ReadPoint(group, snapshot.a);
                area.b = questions::ReadPoint(group, snapshot.b);
                const questions::Probability p = questions::Interval(parameters, area.a, area.b);
                result.answer =
                    "P(" + Shown(area.a) + " ≤ X ≤ " + Shown(area.b) + ") = " + Utf8FromCp1252(p.text);
                break;
            }
            case Question::Upper: {
                area.kind = AreaKind::Upper;
                area.a = questions::ReadPoint(group, snapshot.a);
                const questions::Probability p = questions::UpperAt(parameters, area.a);
                result.answer = std::string(discrete ? "P(X ≥ " : "P(X > ") + Shown(area.a) +
                                ") = " + Utf8FromCp1252(p.text);
                break;
            }
            case Question::Quantile: {
                area.kind = AreaKind::Quantile;
                area.q = questions::ReadProbability(snapshot.q);
                const questions::Quantile found = questions::QuantileOf(parameters, area.q);
                result.answer =
                    discrete ? "kleinstes k mit P(X ≤ k) ≥ " + Shown(area.q) +
                                   ": k = " + Utf8FromCp1252(found.text)
                             : "x mit P(X ≤ x) = " + Shown(area.q) + ": x = " + Utf8FromCp1252(found.text);
                break;
            }
        }
    } catch (...) {
        result.message = RefusalText();
        result.answer.clear();
        area = {};
    }

    // 2. The chart for the view's size, the answer written into it.
    ChartRequest request;
    request.width = snapshot.chartWidth;
    request.height = snapshot.chartHeight;
    request.title = snapshot.chartTitle;
    request.areaText = result.answer;
    request.area = area;
    try {
        result.chart = QuestionChart(parameters, request);
    } catch (...) {
        RefusalText();  // no chart; a stopped work goes on up
    }
    return result;
}

CompanionTable ComputeCompanionTable(const CompanionSnapshot& snapshot)
{
    const questions::Parameters& parameters = snapshot.parameters;
    const FieldGroup group = parameters.group;
    const RunSeparator texts(snapshot.separator);
    CompanionTable result;
    try {
        std::vector<std::string> range{snapshot.from, snapshot.to, snapshot.step};
        if (snapshot.from.empty() && snapshot.to.empty() && snapshot.step.empty()) {
            range = TableRangeOf(parameters);
            result.chosenRange = range;
        }
        const extended from = questions::ReadPoint(group, range[0]);
        const extended to = questions::ReadPoint(group, range[1]);
        const extended step = questions::ReadPoint(group, range[2]);
        result.rows = questions::Table(parameters, from, to, step);
        if (!questions::IsDiscrete(group))
            result.densityName = QuestionContinuousSource(parameters).DensityName();
    } catch (...) {
        result.message = RefusalText();
        result.rows.clear();
    }
    return result;
}

HoldCompanionWork::HoldCompanionWork()
{
    arrived.store(0);
    stoppedWhileHeld.store(0);
    held.store(true);
}

HoldCompanionWork::~HoldCompanionWork()
{
    held.store(false);
}

int HoldCompanionWork::Arrived()
{
    return arrived.load();
}
int HoldCompanionWork::StoppedWhileHeld()
{
    return stoppedWhileHeld.load();
}

void WaitWhileCompanionWorkHeld()
{
    if (!held.load()) return;
    arrived.fetch_add(1);
    while (held.load()) {
        try {
            PollCancel();
        } catch (const RunCancelled&) {
            stoppedWhileHeld.fetch_add(1);
            throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kalmira

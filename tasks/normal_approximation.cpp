// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/normal_approximation.h"

#include "encoding/cp1252_literal.h"
#include "numbertext/number_texts.h"
#include "questions/proven_probability.h"
#include "tasks/moments.h"
#include "x87/fpu_setting.h"

namespace kalmira::tasks {

namespace {

[[noreturn]] void Refuse(const std::string& message)
{
    throw questions::QuestionError(message);
}

void Check(const ApproximationTask& t)
{
    if (t.n < 1) Refuse("n muss mindestens 1 sein, ist aber " + GanzAlsText(t.n));
    if (!(t.p > 0.0L && t.p < 1.0L))
        Refuse(
            "p muss für die Näherung größer als 0 und kleiner als 1 sein (sonst ist sigma 0), ist aber "_cp1252 +
            ReellKurzText(t.p));
    if (t.a > t.b)
        Refuse("Die untere Grenze a=" + WholeText(t.a) + " ist größer als die obere Grenze b="_cp1252 +
               WholeText(t.b));
}

}  // namespace

ApproximationAnswer AnswerApproximation(const ApproximationTask& task)
{
    const FloatingPointScope floatingPoint;
    Check(task);
    const Moments m = BinomialMoments(task.n, task.p);
    const questions::Parameters normal = questions::Normal(m.meanNearest, m.deviationNearest);
    const extended a = static_cast<extended>(task.a), b = static_cast<extended>(task.b);
    ApproximationAnswer answer;
    answer.exact = questions::Interval(questions::Binomial(task.n, task.p), a, b);
    answer.plain = questions::Interval(normal, a, b);
    answer.corrected = questions::Interval(normal, a - 0.5L, b + 0.5L);

    const std::string range = WholeText(task.a) + " ≤ X ≤ " + WholeText(task.b);
    answer.lines.push_back({"μ = n·p", ProbabilityText(questions::ProvenProbability(m.mean))});
    answer.lines.push_back(
        {"σ = √(n·p·(1 − p))", ProbabilityText(questions::ProvenProbability(m.deviation))});
    answer.lines.push_back({"P(" + range + ") exakt", ProbabilityText(answer.exact)});
    answer.lines.push_back({"Näherung Φ((b − μ)/σ) − Φ((a − μ)/σ)", ProbabilityText(answer.plain)});
    answer.lines.push_back({"Näherung mit Stetigkeitskorrektur Φ((b + ½ − μ)/σ) − Φ((a − ½ − μ)/σ)",
                            ProbabilityText(answer.corrected)});
    answer.chart = {questions::Binomial(task.n, task.p), TaskChart::Shade::Interval, task.a, task.b,
                    "P(" + range + ") = " + ProbabilityText(answer.exact) + ", genähert " +
                        ProbabilityText(answer.corrected)};
    return answer;
}

}  // namespace kalmira::tasks

// SPDX-License-Identifier: GPL-3.0-or-later
#include "questions/questions.h"

namespace kalmira::questions {

namespace {
[[noreturn]] void NotYet() { throw QuestionError("Diese Frage wird noch nicht beantwortet"); }
}  // namespace

bool IsDiscrete(FieldGroup group)
{
    return group == FieldGroup::Binomial || group == FieldGroup::Hypergeometric || group == FieldGroup::Poisson ||
           group == FieldGroup::Geometric;
}

Parameters ReadParameters(const FieldTexts&, FieldGroup, char) { NotYet(); }
void CheckParameters(const Parameters&) { NotYet(); }
extended ReadPoint(FieldGroup, const std::string&, char) { NotYet(); }
extended ReadProbability(const std::string&, char) { NotYet(); }
Probability Interval(const Parameters&, extended, extended, char) { NotYet(); }
Probability Upper(const Parameters&, char) { NotYet(); }
Probability UpperAt(const Parameters&, extended, char) { NotYet(); }
Quantile QuantileOf(const Parameters&, extended, char) { NotYet(); }
std::vector<TableRow> Table(const Parameters&, extended, extended, extended, char) { NotYet(); }
double IntervalValue(const Parameters&, extended, extended) { NotYet(); }
double PointValue(const Parameters&, extended) { NotYet(); }
double QuantileValue(const Parameters&, extended) { NotYet(); }

}  // namespace kalmira::questions

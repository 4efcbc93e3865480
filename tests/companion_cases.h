// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cases of "Tabelle und Diagramm" that every companion answers alike:
// the main window's parameter texts, the question, the companion's fields,
// and what the window then shows. The toolkit-free layer's test checks them
// on companion_form directly; the Qt and the Win32 window's tests type them
// into their windows and read them back. The decimal separator is ",".
//
// Where each expected text comes from:
//  - binomial n = 4, p = 1/2: exact rationals, P(X = k) = C(4, k) / 16;
//  - hypergeometric N = 10, M = 5, n = 2: P(X = k) = C(5, k) C(5, 2 - k) /
//    C(10, 2) = 10/45, 25/45, 10/45;
//  - geometric p = 1/2 on k = 1, 2, ... (distributions/UDiskrVerteilungen:
//    P(X = k) = p (1 - p)^(k - 1)), so P(X <= k) = 1 - 2^-k;
//  - normal: P(X > μ) = 1/2 by symmetry;
//  - exponential λ = 1: P(X > 1) = e^-1 = 0,36787944117144... (12 digits
//    0,367879441171), P(X > 0) = 1;
//  - the refusals: the questions' and the scans' German texts (as
//    kalmira-calc prints them after "Fehler: "), with the error box's period
//    where the text ends in a letter or digit (none after a parenthesis).
// Every probability above has a 12-digit text that a hand can check.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "companion_form/companion_form.h"
#include "run/fields.h"

namespace kalmira::test {

struct CompanionCase {
    const char* name;
    FieldGroup group;
    std::vector<std::pair<Field, const char*>>
        fields;  // the main window's texts that differ from the initial
    CompanionQuestion question;
    CompanionTexts typed;                 // a, b, q, from, to, step (Windows-1252: ASCII here)
    const char* answer;                   // the answer's line (UTF-8), empty when refused
    const char* message;                  // the message line (UTF-8), empty when none
    int rows;                             // the table's rows
    std::array<const char*, 4> firstRow;  // its first row's cells (UTF-8), when it has rows
};

// The main window's texts of a case: the initial ones, then the case's.
class CaseFields : public FieldTexts {
public:
    explicit CaseFields(const CompanionCase& c)
    {
        for (const FieldFacts& facts : kFields)
            texts[static_cast<std::size_t>(facts.field)] = facts.initialText;
        for (const auto& [field, text] : c.fields) texts[static_cast<std::size_t>(field)] = text;
    }
    std::string Text(Field field) const override { return texts[static_cast<std::size_t>(field)]; }
    void SetText(Field field, const std::string& text) override
    {
        texts[static_cast<std::size_t>(field)] = text;
    }

private:
    std::array<std::string, kFieldCount> texts;
};

inline const std::vector<CompanionCase>& CompanionCases()
{
    using Q = CompanionQuestion;
    const std::vector<std::pair<Field, const char*>> binomial{{Field::Edit_n_BinVert, "4"},
                                                              {Field::Edit_p_BinVert, "0,5"}};
    static const std::vector<CompanionCase> cases{
        {"binomial interval",
         FieldGroup::Binomial,
         binomial,
         Q::Interval,
         {"1", "3", "0,5", "0", "4", "1"},
         // 14/16
         "P(1 ≤ X ≤ 3) = 0,875",
         "",
         5,
         {"0", "0,0625", "0,0625", "1"}},
        {"binomial upper tail",
         FieldGroup::Binomial,
         binomial,
         Q::Upper,
         {"2", "2", "0,5", "1", "3", "2"},
         // 11/16; rows k = 1 and 3: P(X = 1) = 4/16, P(X <= 1) = 5/16, P(X >= 1) = 15/16
         "P(X ≥ 2) = 0,6875",
         "",
         2,
         {"1", "0,25", "0,3125", "0,9375"}},
        {"binomial quantile",
         FieldGroup::Binomial,
         binomial,
         Q::Quantile,
         {"0", "0", "0,95", "0", "4", "1"},
         // P(X <= 3) = 15/16 < 0,95 <= P(X <= 4) = 1
         "kleinstes k mit P(X ≤ k) ≥ 0,95: k = 4",
         "",
         5,
         {"0", "0,0625", "0,0625", "1"}},
        {"binomial a after b",
         FieldGroup::Binomial,
         binomial,
         Q::Interval,
         {"3", "1", "0,5", "0", "4", "1"},
         "",
         "Die untere Grenze a=3 ist größer als die obere Grenze b=1.",
         5,
         {"0", "0,0625", "0,0625", "1"}},
        {"binomial p not a number",
         FieldGroup::Binomial,
         {{Field::Edit_p_BinVert, "0,7x"}},
         Q::Upper,
         {"8", "8", "0,5", "", "", ""},
         "",
         "'0,7x' ist kein gültiger Gleitkommawert.",
         0,
         {}},
        {"binomial p above 1",
         FieldGroup::Binomial,
         {{Field::Edit_p_BinVert, "2"}},
         Q::Upper,
         {"8", "8", "0,5", "", "", ""},
         "",
         "p muss zwischen 0 und 1 liegen, ist aber 2.",
         0,
         {}},
        {"hypergeometric upper tail",
         FieldGroup::Hypergeometric,
         {{Field::Edit_NGross_Hyp, "10"}, {Field::Edit_M_Hyp, "5"}, {Field::Edit_nHyp, "2"}},
         Q::Upper,
         {"1", "1", "0,5", "0", "2", "1"},
         // 35/45 = 7/9; k = 0: 10/45 = 2/9
         "P(X ≥ 1) = 0,777777777778",
         "",
         3,
         {"0", "0,222222222222", "0,222222222222", "1"}},
        {"Poisson q above 1",
         FieldGroup::Poisson,
         {},
         Q::Quantile,
         {"8", "8", "1,5", "0", "1", "1"},
         "",
         "q muss größer als 0 und kleiner als 1 sein, ist aber 1,5.",
         2,
         {}},
        {"Poisson q 0",
         FieldGroup::Poisson,
         {},
         Q::Quantile,
         {"8", "8", "0", "0", "1", "1"},
         "",
         "q muss größer als 0 und kleiner als 1 sein, ist aber 0.",
         2,
         {}},
        {"Poisson q not a number",
         FieldGroup::Poisson,
         {},
         Q::Quantile,
         {"8", "8", "0,5a", "0", "1", "1"},
         "",
         "'0,5a' ist kein gültiger Gleitkommawert.",
         2,
         {}},
        {"geometric interval",
         FieldGroup::Geometric,
         {{Field::Edit_p_GeoVert, "0,5"}},
         Q::Interval,
         {"1", "2", "0,5", "1", "3", "1"},
         // 1/2 + 1/4; k = 1: 1/2, 1/2, 1
         "P(1 ≤ X ≤ 2) = 0,75",
         "",
         3,
         {"1", "0,5", "0,5", "1"}},
        {"geometric quantile",
         FieldGroup::Geometric,
         {{Field::Edit_p_GeoVert, "0,5"}},
         Q::Quantile,
         {"1", "1", "0,9", "1", "1", "1"},
         // 1 - 2^-3 = 0,875 < 0,9 <= 1 - 2^-4 = 0,9375
         "kleinstes k mit P(X ≤ k) ≥ 0,9: k = 4",
         "",
         1,
         {"1", "0,5", "0,5", "1"}},
        {"normal upper tail",
         FieldGroup::Normal,
         {{Field::Edit_MueNormalVert, "0"}, {Field::Edit_SigmNormalVert, "1"}},
         Q::Upper,
         {"0", "0", "0,5", "", "", ""},
         "P(X > 0) = 0,5",
         "",
         -1,
         {}},
        {"normal table backwards",
         FieldGroup::Normal,
         {{Field::Edit_MueNormalVert, "0"}, {Field::Edit_SigmNormalVert, "1"}},
         Q::Upper,
         {"0", "0", "0,5", "2", "1", "0,5"},
         "P(X > 0) = 0,5",
         "Der Anfang der Tabelle (2) liegt hinter ihrem Ende (1)",
         0,
         {}},
        {"exponential upper tail",
         FieldGroup::Exponential,
         {{Field::Edit_LambdaExpoVert, "1"}},
         Q::Upper,
         {"1", "1", "0,5", "0", "0", "1"},
         // e^-1; at x = 0: density λ = 1, P(X <= 0) = 0, P(X > 0) = 1
         "P(X > 1) = 0,367879441171",
         "",
         1,
         {"0", "1", "0", "1"}},
    };
    return cases;
}

}  // namespace kalmira::test

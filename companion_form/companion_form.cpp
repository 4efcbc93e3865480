// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion_form/companion_form.h"

#include <exception>
#include <map>

#include "chart/file_output.h"
#include "chart/question_sources.h"
#include "chart/table_file.h"
#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "run/error_box_text.h"

namespace kalmira {

std::string CompanionTitle(FieldGroup group)
{
    return "Tabelle und Diagramm – " + std::string(DistributionName(group));
}

Field PointField(FieldGroup group)
{
    switch (group) {
        case FieldGroup::Binomial:
            return Field::Edit_k_BinVert;
        case FieldGroup::Hypergeometric:
            return Field::Edit_kHyp;
        case FieldGroup::Poisson:
            return Field::Edit_kPoisson;
        case FieldGroup::Geometric:
            return Field::Edit_k_GeoVert;
        case FieldGroup::Normal:
            return Field::Edit_xNormalVert;
        case FieldGroup::Exponential:
            break;
    }
    return Field::Edit_xExpoVert;
}

// ---- The controls ----

const std::vector<CompanionControlFacts>& CompanionControls()
{
    using C = CompanionControl;
    using K = CompanionControlKind;
    // Each letter after "&" is taken once: the buttons', the choices' and
    // the captions before the fields and the table.
    static const std::vector<CompanionControlFacts> controls{
        {C::Parameters, K::Label, "Parameters", "", "Parameter"},
        {C::Refresh, K::Button, "Refresh", "A&ktualisieren", "Aktualisieren"},
        {C::IntervalChoice, K::Choice, "IntervalChoice", "&Intervall: P(a ≤ X ≤ b)", "Intervall"},
        {C::UpperChoice, K::Choice, "UpperChoice", "&Obere Seite: P(X ≥ a)", "Obere Seite"},
        {C::QuantileChoice, K::Choice, "QuantileChoice", "Qua&ntil: kleinstes k mit P(X ≤ k) ≥ q", "Quantil"},
        {C::A, K::Field, "A", "&a:", "a"},
        {C::B, K::Field, "B", "&b:", "b"},
        {C::Q, K::Field, "Q", "&q:", "q"},
        {C::Ask, K::Button, "Ask", "Be&rechnen", "Berechnen"},
        {C::TaskChoice, K::Choice, "TaskChoice", "Auf&gabe:", "Aufgabe"},
        {C::TaskList, K::List, "TaskList", "", "Aufgabe wählen"},
        {C::TaskInput, K::Field, "TaskInput", "", "Eingabe der Aufgabe"},
        {C::Answer, K::Label, "Answer", "", "Antwort"},
        {C::Message, K::Label, "Message", "", "Meldung"},
        {C::Chart, K::Chart, "Chart", "", "Diagramm"},
        {C::From, K::Field, "From", "&von:", "Tabelle von"},
        {C::To, K::Field, "To", "bi&s:", "Tabelle bis"},
        {C::Step, K::Field, "Step", "Schritt&weite:", "Schrittweite"},
        {C::Table, K::Table, "Table", "", "Tabelle"},
        {C::SaveCsv, K::Button, "SaveCsv", "Als &CSV speichern …", "Als CSV speichern"},
        {C::SaveChart, K::Button, "SaveChart", "&Diagramm speichern …", "Diagramm speichern"},
        {C::Saved, K::Label, "Saved", "", "Gespeichert"},
        {C::Close, K::Button, "Close", "Sc&hließen", "Schließen"},
    };
    return controls;
}

const CompanionControlFacts& FactsOf(CompanionControl control)
{
    for (const CompanionControlFacts& facts : CompanionControls())
        if (facts.control == control) return facts;
    return CompanionControls().front();
}

std::string CaptionOf(CompanionControl control, FieldGroup group)
{
    const bool discrete = questions::IsDiscrete(group);
    if (control == CompanionControl::UpperChoice && !discrete) return "&Obere Seite: P(X > a)";
    if (control == CompanionControl::QuantileChoice && !discrete) return "Qua&ntil: x mit P(X ≤ x) = q";
    return std::string(FactsOf(control).caption);
}

std::string AccessibleNameOf(CompanionControl control, FieldGroup group)
{
    std::string name = std::string(FactsOf(control).spoken) + ", " + std::string(DistributionName(group));
    if (control == CompanionControl::Answer) name += ", Ergebnis";
    return name;
}

KeyFilter FilterOf(CompanionControl field)
{
    switch (field) {
        case CompanionControl::Q:
        case CompanionControl::Step:
            return TasteReellPositiv;
        default:
            return TasteReellMitVorzeichen;
    }
}

namespace {

// Enter in a field of the companion asks (the default button), so the
// filter moves no focus.
class NoFocusMove : public FocusWindow {
public:
    void SelectNext() override {}
};

}  // namespace

void FilterCompanionKey(CompanionControl field, char& key)
{
    NoFocusMove window;
    FilterOf(field)(window, key);
}

std::string InitialText(CompanionControl field, const FieldTexts& mainFields, FieldGroup group,
                        char separator)
{
    switch (field) {
        case CompanionControl::A:
        case CompanionControl::B:
            return mainFields.Text(PointField(group));
        case CompanionControl::Q:
            return std::string("0") + separator + "5";
        default:
            return {};
    }
}

bool OffersTasks(FieldGroup group)
{
    return group == FieldGroup::Binomial;
}

bool IsTaskControl(CompanionControl control)
{
    return control == CompanionControl::TaskChoice || control == CompanionControl::TaskList ||
           control == CompanionControl::TaskInput;
}

std::string TaskInputCaption(const tasks::TaskInput& input)
{
    return input.caption + ":";
}

std::string TaskInputName(const tasks::TaskInput& input, FieldGroup group)
{
    return input.caption + ", " + std::string(DistributionName(group));
}

// ---- The question ----

CompanionQuestion QuestionOf(CompanionControl checkedChoice)
{
    if (checkedChoice == CompanionControl::TaskChoice) return CompanionQuestion::Task;
    if (checkedChoice == CompanionControl::IntervalChoice) return CompanionQuestion::Interval;
    if (checkedChoice == CompanionControl::QuantileChoice) return CompanionQuestion::Quantile;
    return CompanionQuestion::Upper;
}

CompanionRead ReadCompanion(const FieldTexts& mainFields, FieldGroup group, CompanionQuestion question,
                            const CompanionTexts& texts, char separator, double chartWidth,
                            double chartHeight)
{
    CompanionRead read;
    // 1. The parameters, as a run reads them: a short scan, done on the
    // window's thread, so that a bad text is named at once.
    questions::Parameters parameters;
    try {
        const RunSeparator scans(separator);
        parameters = questions::ReadParameters(mainFields, group);
    } catch (...) {
        read.parametersText = DistributionName(group);
        read.message = ErrorBoxTextOf(std::current_exception());
        return read;
    }
    // 2. The question and the table's range as typed; the answer, its chart
    // and the table are computed from them off the window's thread.
    CompanionSnapshot snapshot;
    snapshot.parameters = parameters;
    {
        const RunSeparator written(separator);
        snapshot.chartTitle = ChartTitle(parameters);
    }
    snapshot.question = question;
    snapshot.a = texts.a;
    snapshot.b = texts.b;
    snapshot.q = texts.q;
    snapshot.task = texts.task;
    snapshot.taskTexts = texts.taskTexts;
    snapshot.from = texts.from;
    snapshot.to = texts.to;
    snapshot.step = texts.step;
    snapshot.separator = separator;
    snapshot.chartWidth = chartWidth;
    snapshot.chartHeight = chartHeight;
    snapshot.withTable = true;
    read.parametersText = snapshot.chartTitle;
    read.snapshot = std::move(snapshot);
    return read;
}

std::string ShownMessage(const std::string& answerMessage, const std::string& tableMessage)
{
    return Utf8FromCp1252(answerMessage.empty() ? tableMessage : answerMessage);
}

// ---- The table ----

std::vector<std::string> TableColumns(FieldGroup group, const std::string& densityName)
{
    if (questions::IsDiscrete(group)) return {"k", "P(X = k)", "P(X ≤ k)", "P(X ≥ k)"};
    return {"x", densityName, "P(X ≤ x)", "P(X > x)"};
}

CompanionTableText TableTextOf(const CompanionSnapshot& asked, const CompanionTable& table)
{
    CompanionTableText text;
    if (!table.message.empty()) return text;
    {
        const RunSeparator written(asked.separator);
        text.heading = TableHeading(asked.parameters);
    }
    text.columns = TableColumns(asked.parameters.group, table.densityName);
    text.rows.reserve(table.rows.size());
    for (const questions::TableRow& row : table.rows)
        text.rows.push_back({Utf8FromCp1252(row.atText), Utf8FromCp1252(row.point.text),
                             Utf8FromCp1252(row.lower.text), Utf8FromCp1252(row.upper.text)});
    return text;
}

std::string SelectionText(const CompanionTableText& table, const std::vector<std::pair<int, int>>& selected)
{
    std::map<int, std::map<int, std::string>> cells;
    std::map<int, std::string> captions;
    for (const auto& [row, column] : selected) {
        if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= table.rows.size() ||
            static_cast<std::size_t>(column) >= table.columns.size())
            continue;
        cells[row][column] = table.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        captions[column] = table.columns[static_cast<std::size_t>(column)];
    }
    if (cells.empty()) return {};
    std::string text;
    if (!table.heading.empty()) text += table.heading + '\n';
    const auto joined = [](const std::map<int, std::string>& parts) {
        std::string line;
        bool first = true;
        for (const auto& [column, part] : parts) {
            if (!first) line += '\t';
            first = false;
            line += part;
        }
        return line + '\n';
    };
    text += joined(captions);
    for (const auto& [row, columns] : cells) text += joined(columns);
    return text;
}

namespace {

std::string CsvCell(const std::string& cell)
{
    if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string CsvContents(const CompanionTableText& table)
{
    std::string text = "\xEF\xBB\xBF";
    if (!table.heading.empty()) text += table.heading + "\r\n";
    const auto line = [&text](const auto& cells) {
        bool first = true;
        for (const std::string& cell : cells) {
            if (!first) text += ';';
            first = false;
            text += CsvCell(cell);
        }
        text += "\r\n";
    };
    line(table.columns);
    for (const auto& row : table.rows) line(row);
    return text;
}

// ---- Saving ----

std::string SuggestedName(const std::optional<CompanionSnapshot>& last, std::string_view extension)
{
    if (!last) return "tabelle." + std::string(extension);
    const RunSeparator written(last->separator);
    return SuggestedFileName(last->parameters, extension);
}

namespace {

bool EndsWith(const std::string& path, std::string_view ending)
{
    if (path.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = path[path.size() - ending.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i]) return false;
    }
    return true;
}

}  // namespace

bool IsPngName(const std::string& path)
{
    return EndsWith(path, ".png");
}

std::string ChartFilePath(const std::string& chosen, bool pngChosen)
{
    if (EndsWith(chosen, ".png") || EndsWith(chosen, ".svg")) return chosen;
    return WithExtension(chosen, pngChosen ? "png" : "svg");
}

std::string CsvFilePath(const std::string& chosen)
{
    return WithExtension(chosen, "csv");
}

std::string ReplaceQuestion(const std::string& shownPath)
{
    return "Die Datei „" + shownPath + "“ gibt es schon. Ersetzen?";
}

std::optional<std::string> SaveFile(const std::string& path, std::string_view contents)
{
    try {
        ReplaceFile(path, contents);
    } catch (...) {
        return Utf8FromCp1252(ErrorBoxTextOf(std::current_exception()));
    }
    return std::nullopt;
}

std::string SavedText(const std::string& shownPath)
{
    return "Gespeichert: " + shownPath;
}

}  // namespace kalmira

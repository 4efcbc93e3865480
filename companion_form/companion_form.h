// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Tabelle und Diagramm" of one distribution as plain data and
// decisions, without any toolkit: its title and what opens it, its controls
// (captions, mnemonics, names for screen readers, tab order, the fields'
// filters and initial texts), which question the choice and the fields ask,
// the parameters' snapshot, the messages it shows, the table's columns and
// cells, what a copy and a CSV file hold, the files' names and the refusals
// of a save. The Qt and the Win32 companion both draw these and forward
// their input here. Texts are UTF-8 unless named Windows-1252.
//
// Table of contents:
//  1. The window and what opens it.
//  2. Its controls.
//  3. The question and the snapshot.
//  4. The answer's line and the message line.
//  5. The table: columns, cells, copy, CSV.
//  6. Saving: names, refusals, the writing itself.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "companion_form/companion_work.h"
#include "input/UZahlenEditfeldCheck.h"
#include "questions/questions.h"
#include "run/fields.h"

namespace kalmira {

// ---------------------------------------------------------------------------
// 1. The window and what opens it.

// "Tabelle und Diagramm – Binomialverteilung".
std::string CompanionTitle(FieldGroup group);

// The entry in each group box's context menu and in the menu Datei; the
// key, named as German keyboards label it, opens the companion of the group
// the focus is in (Strg with kCompanionKey).
inline constexpr std::string_view kCompanionEntryText = "Tabelle und Diagramm …";
inline constexpr std::string_view kCompanionKeyText = "Strg+T";
inline constexpr char kCompanionKey = 'T';

// The group's point field: its k, or its x. The fields a and b start with
// its text.
Field PointField(FieldGroup group);

// The groups in the order of the main window.
inline constexpr std::array<FieldGroup, 6> kCompanionGroups{FieldGroup::Binomial, FieldGroup::Hypergeometric,
                                                            FieldGroup::Poisson,  FieldGroup::Geometric,
                                                            FieldGroup::Normal,   FieldGroup::Exponential};

// ---------------------------------------------------------------------------
// 2. The controls, in tab order where they take the focus.

enum class CompanionControl {
    Parameters,  // the parameters as read (a label)
    Refresh,     // "Aktualisieren"
    IntervalChoice,
    UpperChoice,
    QuantileChoice,
    A,
    B,
    Q,
    Ask,         // "Berechnen", the default button: Enter in a field asks
    TaskChoice,  // the school's tasks, offered for the binomial distribution (OffersTasks)
    TaskList,    // which task
    TaskInput,   // each of the task's inputs, captioned by TaskInputs ("TaskInput1", ...)
    Answer,      // the answer's line
    Message,     // the refusal's line, red
    Chart,
    From,
    To,
    Step,
    Table,
    SaveCsv,    // offered only while there is a table
    SaveChart,  // offered only while there is a chart
    Saved,      // where the last file went
    Close,      // stays last: the windows count the controls by it
};

enum class CompanionControlKind { Label, Button, Choice, Field, Chart, Table, List };

struct CompanionControlFacts {
    CompanionControl control;
    CompanionControlKind kind;
    std::string_view objectName;  // the Qt object's name, and the tests'
    // What it shows; "&" marks the letter that reaches it with Alt. A field's
    // caption is the label before it, which leads to the field.
    std::string_view caption;
    std::string_view spoken;  // its accessible name before ", <distribution>"
};

// Every control in the window's order (the tab order of those that take
// the focus). A caption that depends on the distribution's kind (the
// choices) is given by CaptionOf.
const std::vector<CompanionControlFacts>& CompanionControls();
const CompanionControlFacts& FactsOf(CompanionControl control);

// The caption as shown: "&Obere Seite: P(X ≥ a)" for a discrete group,
// "&Obere Seite: P(X > a)" for a continuous one.
std::string CaptionOf(CompanionControl control, FieldGroup group);

// Whether the group's window offers the school's tasks (tasks/): the
// binomial distribution's.
bool OffersTasks(FieldGroup group);

// The controls of the tasks (TaskChoice, TaskList, TaskInput): a window
// that does not offer the tasks leaves them out.
bool IsTaskControl(CompanionControl control);

// The most inputs a task has: the window keeps so many, each shown with
// its caption while the chosen task has it.
inline constexpr std::size_t kMostTaskInputs = 4;

// A task input's caption as shown before it ("α:"), and its accessible
// name ("α, Binomialverteilung").
std::string TaskInputCaption(const tasks::TaskInput& input);
std::string TaskInputName(const tasks::TaskInput& input, FieldGroup group);

// The caption before the table, which leads to it.
inline constexpr std::string_view kTableCaption = "&Tabelle";

// The accessible name: "a, Binomialverteilung"; the answer's line
// "Antwort, Binomialverteilung, Ergebnis".
std::string AccessibleNameOf(CompanionControl control, FieldGroup group);

// The key filter of a field, as the main window's real fields have it: a,
// b and the table's ends with a sign, q and the step without.
KeyFilter FilterOf(CompanionControl field);

// A typed key through the field's filter ("." becomes ","; a refused key
// becomes 0). Enter moves no focus here: it asks (the default button).
void FilterCompanionKey(CompanionControl field, char& key);

// A field's text when the window is made (Windows-1252): a and b the point
// field's, q "0,5" at the separator, the table's range empty (the middle of
// the chart's range then).
std::string InitialText(CompanionControl field, const FieldTexts& mainFields, FieldGroup group,
                        char separator);

// ---------------------------------------------------------------------------
// 3. The question and the snapshot.

using CompanionQuestion = CompanionSnapshot::Question;

// The question of the checked choice (the upper tail when none is).
CompanionQuestion QuestionOf(CompanionControl checkedChoice);

// The companion's fields as typed (Windows-1252), and the chosen task with
// its inputs' texts (a choice's as its entry reads, UTF-8).
struct CompanionTexts {
    std::string a, b, q;
    std::string from, to, step;
    tasks::TaskKind task = tasks::TaskKind::Test;
    std::vector<std::string> taskTexts{};
};

// The group's parameters as a run reads them, and the snapshot to compute,
// or the refusal of the parameters.
struct CompanionRead {
    std::optional<CompanionSnapshot> snapshot;  // empty when refused
    std::string parametersText;                 // "Binomialverteilung: n = 4, p = 0,5", or the name alone
    std::string message;                        // the error box's text (Windows-1252), when refused
};
CompanionRead ReadCompanion(const FieldTexts& mainFields, FieldGroup group, CompanionQuestion question,
                            const CompanionTexts& texts, char separator, double chartWidth,
                            double chartHeight);

// ---------------------------------------------------------------------------
// 4. The lines above the chart.

// The answer's line while a work has computed for half a second.
inline constexpr std::string_view kWorkingText = "Berechnung läuft …";

// What the message line shows (UTF-8) of the two refusals (Windows-1252):
// the answer's before the table's, as they were asked.
std::string ShownMessage(const std::string& answerMessage, const std::string& tableMessage);

// ---------------------------------------------------------------------------
// 5. The table.

// The table as shown (UTF-8): its heading (TableHeading), the column
// captions and one line of four cells per row.
struct CompanionTableText {
    std::string heading;
    std::vector<std::string> columns;
    std::vector<std::array<std::string, 4>> rows;
};
// Of the table computed for `asked`; empty (no columns, no rows) when the
// table was refused.
CompanionTableText TableTextOf(const CompanionSnapshot& asked, const CompanionTable& table);

// The cells' texts of the columns (UTF-8): "k", "P(X = k)", "P(X ≤ k)",
// "P(X ≥ k)", or "x", the density's name, "P(X ≤ x)", "P(X > x)".
std::vector<std::string> TableColumns(FieldGroup group, const std::string& densityName);

// What a copy puts on the clipboard: the heading, the captions of the
// columns that have selected cells, then one line per row that has any, the
// row's selected cells in column order; cells separated by tabs, lines
// ending with "\n". Empty when nothing is selected. `selected` holds (row,
// column) pairs in any order.
std::string SelectionText(const CompanionTableText& table, const std::vector<std::pair<int, int>>& selected);

// The CSV file: UTF-8 with its byte order mark (so that spreadsheets read
// "≤" right), the heading as its first line (its "; " part it into cells),
// then header and rows, ";" between cells, "\r\n" after each line; a cell
// with ";", a quote or a line break is quoted, its quotes doubled.
std::string CsvContents(const CompanionTableText& table);

// ---------------------------------------------------------------------------
// 6. Saving.

// The refusals of a save with nothing to save: an empty file written over a
// good one would lose it.
inline constexpr std::string_view kNoTableToSave = "Es gibt keine Tabelle zum Speichern.";
inline constexpr std::string_view kNoChartToSave = "Es gibt kein Diagramm zum Speichern.";
inline constexpr std::string_view kNoPngWritten = "Das Diagramm kann nicht als PNG-Bild geschrieben werden.";

// The save dialogs' titles and the kinds of file they offer.
inline constexpr std::string_view kCsvDialogTitle = "Tabelle als CSV speichern";
inline constexpr std::string_view kChartDialogTitle = "Diagramm speichern";
inline constexpr std::string_view kCsvFilter = "CSV-Dateien (*.csv)";
inline constexpr std::string_view kSvgFilter = "SVG-Bilder (*.svg)";
inline constexpr std::string_view kPngFilter = "PNG-Bilder (*.png)";

// The name a save dialog suggests, "binomial-n4-p0,5.csv"; "tabelle.csv"
// where no parameters were read.
std::string SuggestedName(const std::optional<CompanionSnapshot>& last, std::string_view extension);

// The chart's file: PNG where the name ends in ".png" (either case), SVG
// otherwise.
bool IsPngName(const std::string& path);
// The path a chart is written to: the chosen name as it is where it ends in
// ".svg" or ".png", else with the chosen kind's ending.
std::string ChartFilePath(const std::string& chosen, bool pngChosen);
// The path a table is written to: with ".csv" unless it ends so.
std::string CsvFilePath(const std::string& chosen);

// The save dialog asked before replacing the name it was given; an ending
// added afterwards names another file, which is asked for with this title
// and text (the path as the system writes it).
inline constexpr std::string_view kReplaceTitle = "Datei ersetzen";
std::string ReplaceQuestion(const std::string& shownPath);

// Writes `contents` to `path` (UTF-8) through a new file beside it, which
// replaces it (chart/file_output.h); the German message (UTF-8) when it
// cannot be, nothing when it was written.
std::optional<std::string> SaveFile(const std::string& path, std::string_view contents);

// "Gespeichert: PATH" after a file was saved.
std::string SavedText(const std::string& shownPath);

}  // namespace kalmira

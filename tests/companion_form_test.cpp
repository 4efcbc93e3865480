// SPDX-License-Identifier: GPL-3.0-or-later
// What "Tabelle und Diagramm" decides, without a window: the shared cases
// (tests/companion_cases.h, where each expected text's source is named),
// the controls' captions, names and filters, the table's copy and CSV
// texts, the files' names, and the session that computes off the window's
// thread: only the newest snapshot is shown, a table owed survives a chart
// of a new size, a refused thread says so.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>

#include "common/thread_start.h"
#include "companion_cases.h"
#include "companion_form/companion_form.h"
#include "companion_form/companion_session.h"
#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "run/window_calls.h"

namespace kalmira {
namespace {

// ---- The shared cases ----

// What a window shows for a case: the answer's line, the message line, the
// table; computed as a window's work computes it, on this thread.
struct Shown {
    std::string answer, message;
    CompanionTableText table;
    bool read = false;  // the parameters
    bool chart = false;
};

Shown Answer(const test::CompanionCase& c)
{
    const RunSeparator separator(',');
    Shown shown;
    const CompanionRead read =
        ReadCompanion(test::CaseFields(c), c.group, c.question, c.typed, ',', 640, 400);
    if (!read.snapshot) {
        shown.message = ShownMessage(read.message, "");
        return shown;
    }
    shown.read = true;
    const CompanionAnswer answer = ComputeCompanionAnswer(*read.snapshot);
    const CompanionTable table = ComputeCompanionTable(*read.snapshot);
    shown.answer = answer.answer;
    shown.message = ShownMessage(answer.message, table.message);
    shown.table = TableTextOf(*read.snapshot, table);
    shown.chart = answer.chart.has_value();
    return shown;
}

TEST(CompanionForm, AnswersTheSharedCases)
{
    for (const test::CompanionCase& c : test::CompanionCases()) {
        SCOPED_TRACE(c.name);
        const Shown shown = Answer(c);
        EXPECT_EQ(shown.answer, c.answer);
        EXPECT_EQ(shown.message, c.message);
        if (c.rows >= 0) EXPECT_EQ(shown.table.rows.size(), static_cast<std::size_t>(c.rows));
        if (c.rows > 0 && c.firstRow[0] != nullptr && !shown.table.rows.empty())
            for (std::size_t column = 0; column < 4; ++column)
                EXPECT_EQ(shown.table.rows.front()[column], c.firstRow[column]) << "column " << column;
        // Refused parameters leave nothing to draw; a refused question keeps
        // the chart, without an asked area.
        EXPECT_EQ(shown.chart, shown.read);
    }
}

// A refusal of the parameters names the distribution alone; read ones are
// named as the chart's title names them.
TEST(CompanionForm, NamesTheParametersAsRead)
{
    const RunSeparator separator(',');
    test::CompanionCase c = test::CompanionCases().front();
    EXPECT_EQ(ReadCompanion(test::CaseFields(c), c.group, c.question, c.typed, ',', 640, 400).parametersText,
              "Binomialverteilung: n = 4, p = 0,5");
    c.fields.push_back({Field::Edit_n_BinVert, "-1"});
    const CompanionRead refused =
        ReadCompanion(test::CaseFields(c), c.group, c.question, c.typed, ',', 640, 400);
    EXPECT_FALSE(refused.snapshot.has_value());
    EXPECT_EQ(refused.parametersText, "Binomialverteilung");
    EXPECT_EQ(Utf8FromCp1252(refused.message), "n muss mindestens 0 sein, ist aber -1.");
}

// ---- The controls ----

TEST(CompanionForm, TabOrderMnemonicsAndNames)
{
    std::vector<std::string> chain;
    for (const CompanionControlFacts& facts : CompanionControls())
        if (facts.kind != CompanionControlKind::Label && facts.kind != CompanionControlKind::Chart)
            chain.emplace_back(facts.objectName);
    EXPECT_EQ(chain,
              (std::vector<std::string>{"Refresh", "IntervalChoice", "UpperChoice", "QuantileChoice", "A",
                                        "B", "Q", "Ask", "TaskChoice", "TaskList", "TaskInput", "From", "To",
                                        "Step", "Table", "SaveCsv", "SaveChart", "Close"}));
    // Each letter after "&" once, in both kinds of distribution: the
    // buttons', the choices', the fields' captions and the table's.
    for (const FieldGroup group : {FieldGroup::Poisson, FieldGroup::Normal}) {
        std::vector<std::string> captions{std::string(kTableCaption)};
        for (const CompanionControlFacts& facts : CompanionControls())
            if (!facts.caption.empty()) captions.push_back(CaptionOf(facts.control, group));
        std::set<char> letters;
        for (const std::string& caption : captions) {
            const std::size_t at = caption.find('&');
            ASSERT_NE(at, std::string::npos) << caption;
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[at + 1])));
            EXPECT_TRUE(letters.insert(letter).second) << caption;
        }
        // Seven captions, five buttons, four choices (the tasks' drawn for
        // the binomial distribution only, its inputs captioned without a
        // letter).
        EXPECT_EQ(letters.size(), 7u + 9u);
    }
    EXPECT_EQ(CaptionOf(CompanionControl::UpperChoice, FieldGroup::Geometric), "&Obere Seite: P(X ≥ a)");
    EXPECT_EQ(CaptionOf(CompanionControl::UpperChoice, FieldGroup::Exponential), "&Obere Seite: P(X > a)");
    EXPECT_EQ(CaptionOf(CompanionControl::QuantileChoice, FieldGroup::Binomial),
              "Qua&ntil: kleinstes k mit P(X ≤ k) ≥ q");
    EXPECT_EQ(CaptionOf(CompanionControl::QuantileChoice, FieldGroup::Normal),
              "Qua&ntil: x mit P(X ≤ x) = q");
    EXPECT_EQ(AccessibleNameOf(CompanionControl::From, FieldGroup::Normal), "Tabelle von, Normalverteilung");
    EXPECT_EQ(AccessibleNameOf(CompanionControl::Answer, FieldGroup::Poisson),
              "Antwort, Poissonverteilung, Ergebnis");
    EXPECT_EQ(CompanionTitle(FieldGroup::Hypergeometric),
              "Tabelle und Diagramm – Hypergeometrische Verteilung");
}

// The main window's rule for real fields: "." becomes ",", a letter is
// refused, a sign only where the field takes one.
TEST(CompanionForm, FieldsFilterAsTheMainWindowsRealFields)
{
    const RunSeparator separator(',');
    struct Row {
        CompanionControl field;
        char typed, kept;
    };
    const Row rows[] = {
        {CompanionControl::A, '.', ','},    {CompanionControl::A, '-', '-'},
        {CompanionControl::A, 'x', 0},      {CompanionControl::B, '.', ','},
        {CompanionControl::Q, '.', ','},    {CompanionControl::Q, '-', 0},
        {CompanionControl::From, '-', '-'}, {CompanionControl::To, '.', ','},
        {CompanionControl::Step, '-', 0},   {CompanionControl::Step, '7', '7'},
    };
    for (const Row& row : rows) {
        char key = row.typed;
        FilterCompanionKey(row.field, key);
        EXPECT_EQ(key, row.kept) << FactsOf(row.field).objectName << " '" << row.typed << "'";
    }
}

TEST(CompanionForm, InitialTexts)
{
    const test::CompanionCase& c = test::CompanionCases().front();
    const test::CaseFields fields(c);
    // k's initial text is "8".
    EXPECT_EQ(InitialText(CompanionControl::A, fields, FieldGroup::Binomial, ','), "8");
    EXPECT_EQ(InitialText(CompanionControl::B, fields, FieldGroup::Normal, ','), "1,5");
    EXPECT_EQ(InitialText(CompanionControl::Q, fields, FieldGroup::Normal, ','), "0,5");
    EXPECT_EQ(InitialText(CompanionControl::Q, fields, FieldGroup::Normal, '.'), "0.5");
    EXPECT_EQ(InitialText(CompanionControl::Step, fields, FieldGroup::Normal, ','), "");
}

// ---- The table's texts ----

// k = 0 .. 4 of the binomial n = 4, p = 1/2 (sixteenths, by hand).
CompanionTableText FourHalves()
{
    return {"Binomialverteilung; n = 4; p = 0,5",
            {"k", "P(X = k)", "P(X ≤ k)", "P(X ≥ k)"},
            {{"0", "0,0625", "0,0625", "1"},
             {"1", "0,25", "0,3125", "0,9375"},
             {"2", "0,375", "0,6875", "0,6875"},
             {"3", "0,25", "0,9375", "0,3125"},
             {"4", "0,0625", "1", "0,0625"}}};
}

TEST(CompanionForm, CopiesTheSelectedCells)
{
    const CompanionTableText table = FourHalves();
    // A block, selected in any order.
    EXPECT_EQ(SelectionText(table, {{2, 1}, {1, 0}, {2, 0}, {1, 1}}),
              "Binomialverteilung; n = 4; p = 0,5\nk\tP(X = k)\n1\t0,25\n2\t0,375\n");
    // Scattered cells: the captions of their columns, each row with its own.
    EXPECT_EQ(SelectionText(table, {{4, 3}, {0, 0}}),
              "Binomialverteilung; n = 4; p = 0,5\nk\tP(X ≥ k)\n0\n0,0625\n");
    EXPECT_EQ(SelectionText(table, {}), "");
    EXPECT_EQ(SelectionText(table, {{5, 0}, {0, 4}}), "");  // outside the table
}

TEST(CompanionForm, CsvHasTheMarkHeadingAndQuotedCells)
{
    EXPECT_EQ(CsvContents(FourHalves()),
              "\xEF\xBB\xBF"
              "Binomialverteilung; n = 4; p = 0,5\r\n"
              "k;P(X = k);P(X ≤ k);P(X ≥ k)\r\n"
              "0;0,0625;0,0625;1\r\n"
              "1;0,25;0,3125;0,9375\r\n"
              "2;0,375;0,6875;0,6875\r\n"
              "3;0,25;0,9375;0,3125\r\n"
              "4;0,0625;1;0,0625\r\n");
    const CompanionTableText odd{"", {"a;b", "say \"x\"", "two\nlines", "c"}, {}};
    EXPECT_EQ(CsvContents(odd), "\xEF\xBB\xBF\"a;b\";\"say \"\"x\"\"\";\"two\nlines\";c\r\n");
}

TEST(CompanionForm, TheColumnsByKind)
{
    EXPECT_EQ(TableColumns(FieldGroup::Geometric, ""),
              (std::vector<std::string>{"k", "P(X = k)", "P(X ≤ k)", "P(X ≥ k)"}));
    EXPECT_EQ(TableColumns(FieldGroup::Normal, "φ(x)"),
              (std::vector<std::string>{"x", "φ(x)", "P(X ≤ x)", "P(X > x)"}));
    // A refused table shows no columns, so nothing to save.
    CompanionSnapshot asked;
    CompanionTable refused;
    refused.message = "nein";
    EXPECT_TRUE(TableTextOf(asked, refused).columns.empty());
}

// ---- Files ----

TEST(CompanionForm, FileNames)
{
    struct Row {
        const char* chosen;
        bool png;
        const char* chart;
        const char* csv;
    };
    const Row rows[] = {
        {"tabelle", false, "tabelle.svg", "tabelle.csv"},
        {"bild", true, "bild.png", "bild.csv"},
        {"p0.7", false, "p0.7.svg", "p0.7.csv"},
        {"A.PNG", false, "A.PNG", "A.PNG.csv"},
        {"a.svg", true, "a.svg", "a.svg.csv"},
        {"b.CSV", false, "b.CSV.svg", "b.CSV"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ChartFilePath(row.chosen, row.png), row.chart) << row.chosen;
        EXPECT_EQ(CsvFilePath(row.chosen), row.csv) << row.chosen;
    }
    EXPECT_TRUE(IsPngName("x.Png"));
    EXPECT_FALSE(IsPngName("x.svg"));
    EXPECT_FALSE(IsPngName("png"));

    EXPECT_EQ(SuggestedName(std::nullopt, "csv"), "tabelle.csv");
    const RunSeparator separator(',');
    const test::CompanionCase& c = test::CompanionCases().front();
    const CompanionRead read =
        ReadCompanion(test::CaseFields(c), c.group, c.question, c.typed, ',', 640, 400);
    EXPECT_EQ(SuggestedName(read.snapshot, "svg"), "binomial-n4-p0,5.svg");
}

TEST(CompanionForm, SavesThroughAFileBesideItOrSaysWhyNot)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("kalmira-companion-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "tabelle.csv").string();
    EXPECT_EQ(SaveFile(path, "k;P\r\n"), std::nullopt);
    std::stringstream read;
    {
        // Closed before the folder goes: Windows removes no open file.
        std::ifstream file(path, std::ios::binary);
        read << file.rdbuf();
    }
    EXPECT_EQ(read.str(), "k;P\r\n");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    const std::optional<std::string> refused = SaveFile(folder.string(), "x");
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find(folder.string()), std::string::npos) << *refused;
    EXPECT_TRUE(refused->ends_with("kann nicht geschrieben werden: ein Ordner.")) << *refused;
    std::filesystem::remove_all(folder);
}

// ---- The session ----

// A window as the session sees it: posted calls queue here until the test,
// as the window's thread, runs them.
class RecordingView : public CompanionView {
public:
    void Post(std::function<void()> call) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(std::move(call));
        }
        arrived.notify_one();
    }
    void StartWorkingNote() override { ++notesStarted; }
    void StopWorkingNote() override { ++notesStopped; }
    void ShowAnswer(const CompanionAnswer& answer) override { answers.push_back(answer); }
    void ShowTable(const CompanionTable& table) override { tables.push_back(table); }
    void ShowWorking(bool answer, bool table) override { working.emplace_back(answer, table); }
    void ShowNoThread() override { ++noThread; }

    // Runs posted calls as they come until `done` holds.
    void RunUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            // A work reaching the hold posts nothing: the condition is looked
            // at again every millisecond as well.
            std::unique_lock<std::mutex> lock(mutex);
            if (!arrived.wait_for(lock, std::chrono::milliseconds(1), [this] { return !posted.empty(); }))
                continue;
            std::function<void()> call = std::move(posted.front());
            posted.pop_front();
            lock.unlock();
            call();
        }
    }

    std::vector<CompanionAnswer> answers;
    std::vector<CompanionTable> tables;
    std::vector<std::pair<bool, bool>> working;
    int notesStarted = 0, notesStopped = 0, noThread = 0;

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> posted;
};

// Binomial n = 4, p = 1/2, P(X >= a) at `a`, the table k = 0 .. 4.
CompanionSnapshot UpperAt(const char* a)
{
    const RunSeparator separator(',');
    test::CompanionCase c = test::CompanionCases().front();
    c.question = CompanionQuestion::Upper;
    c.typed.a = a;
    return *ReadCompanion(test::CaseFields(c), c.group, c.question, c.typed, ',', 640, 400).snapshot;
}

TEST(CompanionSession, ShowsOnlyTheNewestSnapshot)
{
    RecordingView view;
    CompanionSession session(view);
    std::optional<HoldCompanionWork> hold;
    hold.emplace();
    session.Submit(UpperAt("1"));
    EXPECT_TRUE(session.Computing());
    EXPECT_EQ(view.notesStarted, 1);
    // The first work waits in the hold; a newer snapshot stops it, and its
    // work starts once the first has ended.
    session.Submit(UpperAt("2"));
    view.RunUntil([] { return HoldCompanionWork::Arrived() == 2; });
    EXPECT_EQ(HoldCompanionWork::StoppedWhileHeld(), 1);
    // Half a second on, the answer and the table are owed.
    session.WorkingNoteDue();
    ASSERT_FALSE(view.working.empty());
    EXPECT_EQ(view.working.back(), std::make_pair(true, true));
    hold.reset();
    view.RunUntil([&] { return !session.Computing(); });
    // P(X >= 2) = 11/16; P(X >= 1) = 15/16 was never shown.
    ASSERT_EQ(view.answers.size(), 1u);
    EXPECT_EQ(view.answers.front().answer, "P(X ≥ 2) = 0,6875");
    ASSERT_EQ(view.tables.size(), 1u);
    EXPECT_EQ(view.tables.front().rows.size(), 5u);
    EXPECT_EQ(view.working.back(), std::make_pair(false, false));
}

// A chart of a new size asked while the table is still owed: the table
// still comes, once, and the chart is the new size's.
TEST(CompanionSession, AChartOfANewSizeKeepsTheTableOwed)
{
    RecordingView view;
    CompanionSession session(view);
    std::optional<HoldCompanionWork> hold;
    hold.emplace();
    session.Submit(UpperAt("2"));
    session.ResizeChart(300, 200);
    view.RunUntil([] { return HoldCompanionWork::Arrived() == 2; });
    hold.reset();
    view.RunUntil([&] { return !session.Computing(); });
    ASSERT_EQ(view.answers.size(), 1u);
    ASSERT_TRUE(view.answers.front().chart.has_value());
    EXPECT_EQ(view.answers.front().chart->width, 300);
    EXPECT_EQ(view.tables.size(), 1u);
    // The same size again asks nothing.
    session.ResizeChart(300, 200);
    EXPECT_FALSE(session.Computing());
    // A new size alone: the chart, no table.
    session.ResizeChart(320, 200);
    view.RunUntil([&] { return !session.Computing(); });
    EXPECT_EQ(view.answers.size(), 2u);
    EXPECT_EQ(view.tables.size(), 1u);
}

TEST(CompanionSession, StoppedWorkShowsNothing)
{
    RecordingView view;
    CompanionSession session(view);
    std::optional<HoldCompanionWork> hold;
    hold.emplace();
    session.Submit(UpperAt("2"));
    view.RunUntil([] { return HoldCompanionWork::Arrived() == 1; });
    session.Stop();
    EXPECT_EQ(view.working.back(), std::make_pair(false, false));
    EXPECT_EQ(view.notesStopped, 1);
    view.RunUntil([&] { return !session.Computing(); });
    EXPECT_EQ(HoldCompanionWork::StoppedWhileHeld(), 1);
    EXPECT_TRUE(view.answers.empty());
    EXPECT_TRUE(view.tables.empty());
    // The last snapshot stays for a new size; forgotten, there is none.
    EXPECT_TRUE(session.Last().has_value());
    session.Forget();
    EXPECT_FALSE(session.Last().has_value());
}

TEST(CompanionSession, ARefusedThreadComputesNothing)
{
    RecordingView view;
    CompanionSession session(view);
    {
        const ScopedThreadStartLimit none(0);
        session.Submit(UpperAt("2"));
    }
    EXPECT_EQ(view.noThread, 1);
    EXPECT_FALSE(session.Computing());
    EXPECT_TRUE(view.answers.empty());
    EXPECT_EQ(view.working.back(), std::make_pair(false, false));
    // With threads again, it answers.
    session.Submit(UpperAt("2"));
    view.RunUntil([&] { return !session.Computing(); });
    ASSERT_EQ(view.answers.size(), 1u);
    EXPECT_EQ(view.answers.front().answer, "P(X ≥ 2) = 0,6875");
}

// Going while its work is held: the work is stopped and waited for.
TEST(CompanionSession, GoingStopsTheHeldWork)
{
    RecordingView view;
    HoldCompanionWork hold;
    {
        CompanionSession session(view);
        session.Submit(UpperAt("2"));
        view.RunUntil([] { return HoldCompanionWork::Arrived() == 1; });
    }
    EXPECT_EQ(HoldCompanionWork::StoppedWhileHeld(), 1);
}

}  // namespace
}  // namespace kalmira

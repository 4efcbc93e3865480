// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Tabelle und Diagramm" of one distribution on Windows: native
// controls drawing what companion_form/ decides (the same fields, choices,
// texts and refusals as the Qt companion), the chart drawn with GDI from the
// chart's data, the table in a list view, copying and saving through the
// system's save dialog. Its work runs on a thread of its own
// (CompanionSession); the parts come back as posted messages.
//
// The keys: Tab and the arrows as in any dialog, Alt with the underlined
// letter, Enter asks (the default button), Escape closes, Strg+C in the
// table copies the selected rows. The main window opens it with Strg+T in a
// group, with Datei > Tabelle und Diagramm … and a right click on a group.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "companion_form/companion_form.h"
#include "companion_form/companion_session.h"

namespace kalmira {

class CompanionTasks;
class MainWindow;

// Which file a save dialog asks for.
enum class CompanionFile { Csv, Chart };

class CompanionWindow : private CompanionView {
public:
    // Built hidden, owned by the main window. Throws std::runtime_error if
    // the system refuses a window.
    CompanionWindow(MainWindow& owner, FieldGroup group);
    ~CompanionWindow() override;
    CompanionWindow(const CompanionWindow&) = delete;
    CompanionWindow& operator=(const CompanionWindow&) = delete;

    HWND Handle() const { return window; }
    FieldGroup Group() const { return group; }
    // Shown (beside the main window the first time), activated, refreshed.
    void Open();
    // Reads the parameters again and asks anew (Aktualisieren, Berechnen, a
    // choice, a parameter field of the main window changed).
    void Refresh();
    // True while a work computes or waits to start.
    bool Computing() const { return session && session->Computing(); }

    // The controls and what they show, for tests.
    HWND Control(CompanionControl control) const;
    // The control the chosen task's input `i` is shown in; null beyond the
    // task's inputs and where the window offers no tasks.
    HWND TaskInput(std::size_t i) const;
    std::string AnswerText() const;   // UTF-8
    std::string MessageText() const;  // UTF-8
    std::string SavedText() const;    // UTF-8
    std::string ParametersText() const;
    const std::optional<Chart>& ShownChart() const { return chart; }
    const CompanionTableText& ShownTable() const { return table; }

    // Saves the table as CSV, the chart as SVG (or, where the name ends in
    // ".png", as a PNG picture of the chart's size), to a UTF-8 path; the
    // message (UTF-8) when it cannot be or there is nothing to save.
    std::optional<std::string> SaveCsv(const std::string& path);
    std::optional<std::string> SaveChart(const std::string& path);
    // The user's documents folder and the suggested name.
    std::wstring SuggestedPath(CompanionFile file) const;
    // Puts the selected rows of the table on the clipboard.
    void CopySelection();

    // What asks for a file's name: the system's save dialog unless a test
    // sets another; nothing when cancelled.
    using FileChooser =
        std::function<std::optional<std::wstring>(CompanionFile file, const std::wstring& suggested)>;
    void SetFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }

    // For every message of the thread before it is dispatched: true when it
    // was this window's dialog key (Tab, Enter, Escape, Alt+letter, Strg+C).
    bool PreTranslate(MSG& message);

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK ChartProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK FieldProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnFieldMessage(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
    void Build();
    void Layout();
    void PlaceBesideOwner();
    void OnCommand(int id, int code);
    void PaintChart();
    void DrawChartOn(HDC dc, const RECT& area, bool greyed);
    CompanionQuestion Asked() const;
    void PasteInto(HWND field);
    void AskCsvFile();
    void AskChartFile();
    std::optional<std::string> WriteFile(const std::string& path, std::string_view contents);
    void ShowMessages();
    // Shows `text` (UTF-8) in the message line, which grows to its lines.
    void ShowMessage(const std::string& text);
    // The height of the message line's lines at `width`.
    int MessageHeight(int width) const;
    void PaintMessage(const DRAWITEMSTRUCT& item) const;
    void SetTable(CompanionTableText text);
    void SetAnswerText(const std::wstring& text);
    void OnTaskCommand(int id, int code);

    // The session's calls (CompanionView).
    void Post(std::function<void()> call) override;
    void StartWorkingNote() override;
    void StopWorkingNote() override;
    void ShowAnswer(const CompanionAnswer& result) override;
    void ShowTable(const CompanionTable& result) override;
    void ShowWorking(bool answerOwed, bool tableOwed) override;
    void ShowNoThread() override;

    MainWindow& owner;
    FieldGroup group;
    HWND window = nullptr;
    HFONT font = nullptr;
    HFONT verticalFont = nullptr;
    int dpi = 96;
    bool placed = false;
    std::vector<HWND> controls;                    // by CompanionControl
    std::vector<HWND> captions;                    // the labels before the fields and the table
    std::vector<WNDPROC> fieldProcs;               // the edit control's own procedure, by CompanionControl
    std::unique_ptr<CompanionTasks> taskControls;  // where the window offers the school's tasks
    std::optional<Chart> chart;
    bool chartGreyed = false;
    CompanionTableText table;
    std::vector<std::vector<std::wstring>> cells;  // the table's cells as the list view asks for them
    std::string answerMessage, tableMessage;       // Windows-1252
    FileChooser chooseFile;
    std::unique_ptr<CompanionSession> session;
};

// The six companions of a main window, each made on first use and kept.
class Companions {
public:
    explicit Companions(MainWindow& owner);
    ~Companions();
    // The group's companion, opened (made first if needed).
    CompanionWindow& Open(FieldGroup group);
    // The group's companion if it was made and still is.
    CompanionWindow* Find(FieldGroup group) const;
    // A companion's dialog keys (before the main window's).
    bool PreTranslate(MSG& message);
    // A parameter field of the main window changed: its group's companion,
    // where it is shown, asks anew.
    void FieldChanged(Field field);

private:
    MainWindow& owner;
    std::vector<std::unique_ptr<CompanionWindow>> windows;
};

}  // namespace kalmira

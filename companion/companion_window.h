// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Tabelle und Diagramm" of one distribution: it reads the
// group's parameter fields of the main window (when opened, on every change
// and on "Aktualisieren"), asks an interval, an upper tail or a quantile,
// shows the answer, the chart with the asked area shaded and a table.
// Opened from each group box's context menu or with Strg+T in the group.
//
// What it asks, shows, refuses and writes is decided in companion_form/
// (companion_form.h), its work is done by a CompanionSession on a thread of
// its own; this window draws the decisions and forwards its input.

#include <QDialog>
#include <QKeySequence>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "companion_form/companion_form.h"
#include "companion_form/companion_session.h"
#include "questions/questions.h"
#include "run/fields.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTimer;

namespace kalmira {

class TForm1;
class ChartView;
class CopyingTableView;

// The key that opens a group's companion from any of its fields (Strg+T).
inline const QKeySequence kCompanionShortcut{Qt::CTRL | Qt::Key(kCompanionKey)};

class CompanionWindow : public QDialog, private CompanionView {
    Q_OBJECT

public:
    CompanionWindow(TForm1& form, FieldGroup group);
    // Stops the work going on and waits for it to reach its next poll.
    ~CompanionWindow() override;

    // Reads the parameters again and answers anew: the answer, the chart and
    // the table, which come when computed. A text that does not scan or a
    // value out of its domain leaves its message in the window, as the run's
    // error box would say it.
    void Refresh();

    // True while a work computes or waits to start.
    bool Computing() const;

    // The shown message or answer, and the controls, for tests.
    QString AnswerText() const;
    QString MessageText() const;
    ChartView* Chart() const { return chart; }
    CopyingTableView* Table() const { return table; }
    QStandardItemModel* TableModel() const { return model; }

    // Saves the table as CSV to a UTF-8 path; the message on failure, and
    // when there is no table (nothing is written then).
    std::optional<QString> SaveCsv(const QString& path);
    // Saves the chart as shown: PNG where the name ends in ".png", else SVG;
    // the message on failure, and when there is no chart.
    std::optional<QString> SaveChart(const QString& path);
    // Where the save dialogs start: the user's documents folder and a name
    // saying what the file holds ("binomial-n20-p0,7.csv"); `extension`
    // without its point.
    QString SuggestedPath(const char* extension) const;
    // "Gespeichert: PATH" after a file was saved; empty after a failure.
    QString SavedText() const;
    // Beside the main window where the screen has room; done when the window
    // is first made.
    void PlaceBesideOwner();

signals:
    // Each answer line as it is shown (not the working note), for tests.
    void answerShown(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    CompanionQuestion Asked() const;
    void RemakeChart();
    // The session's calls (CompanionView).
    void Post(std::function<void()> call) override;
    void StartWorkingNote() override;
    void StopWorkingNote() override;
    void ShowAnswer(const CompanionAnswer& result) override;
    void ShowTable(const CompanionTable& result) override;
    void ShowWorking(bool answerOwed, bool tableOwed) override;
    void ShowNoThread() override;
    void ShowMessages();
    void AskCsvFile();
    void AskChartFile();
    std::optional<QString> WriteFile(const QString& path, const QByteArray& contents);
    void BoundToScreen();

    TForm1& form;
    FieldGroup group;
    bool discrete;
    QLabel* title = nullptr;
    QRadioButton* intervalChoice = nullptr;
    QRadioButton* upperChoice = nullptr;
    QRadioButton* quantileChoice = nullptr;
    QButtonGroup* choices = nullptr;
    QLineEdit* aField = nullptr;
    QLineEdit* bField = nullptr;
    QLineEdit* qField = nullptr;
    QLabel* answer = nullptr;
    QLabel* message = nullptr;
    ChartView* chart = nullptr;
    QLineEdit* fromField = nullptr;
    QLineEdit* toField = nullptr;
    QLineEdit* stepField = nullptr;
    CopyingTableView* table = nullptr;
    QStandardItemModel* model = nullptr;
    QPushButton* save = nullptr;       // only while there is a table to save
    QPushButton* saveChart = nullptr;  // only while there is a chart to save
    QLabel* saved = nullptr;           // where the last file went
    QTimer* workingNote = nullptr;

    std::string answerMessage, tableMessage;  // Windows-1252
    // Last: it waits for its work as it goes, while the widgets are still
    // there.
    std::unique_ptr<CompanionSession> session;
};

// The group's companion, made on first use and kept; shown, raised and
// refreshed.
CompanionWindow* OpenCompanion(TForm1& form, FieldGroup group);

// The entry "Tabelle und Diagramm …" (Strg+T) in each group box's context
// menu, and its key in each group. Adds only: the window's controls, tab
// chain and texts stay as they are.
void AttachCompanions(TForm1& form);

}  // namespace kalmira

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Tabelle und Diagramm" of one distribution: it reads the
// group's parameter fields of the main window (when opened, on every change
// and on "Aktualisieren"), asks an interval, an upper tail or a quantile,
// shows the answer, the chart with the asked area shaded and a table.
// Opened from each group box's context menu or with Strg+T in the group.

#include <QDialog>
#include <QKeySequence>
#include <optional>

#include "questions/questions.h"
#include "run/fields.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

namespace kalmira {

class TForm1;
class ChartView;
class CopyingTableView;

// The key that opens a group's companion from any of its fields.
inline const QKeySequence kCompanionShortcut{QStringLiteral("Ctrl+T")};

class CompanionWindow : public QDialog {
    Q_OBJECT

public:
    CompanionWindow(TForm1& form, FieldGroup group);

    // Reads the parameters again and answers anew: the answer, the chart and
    // the table. A text that does not scan or a value out of its domain
    // leaves its message in the window, as the run's error box would say it.
    void Refresh();

    // The shown message or answer, and the controls, for tests.
    QString AnswerText() const;
    QString MessageText() const;
    ChartView* Chart() const { return chart; }
    CopyingTableView* Table() const { return table; }
    QStandardItemModel* TableModel() const { return model; }

    // Saves the table as CSV to a UTF-8 path; the message on failure.
    std::optional<QString> SaveCsv(const QString& path);

private:
    enum class Question { Interval, Upper, Quantile };
    void Build();
    void Answer(const questions::Parameters& parameters);
    void FillTable(const questions::Parameters& parameters);
    void SetDefaultRange(const questions::Parameters& parameters);
    void ShowMessage(const QString& text);
    void AskCsvFile();
    Question Asked() const;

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
};

// The group's companion, made on first use and kept; shown, raised and
// refreshed.
CompanionWindow* OpenCompanion(TForm1& form, FieldGroup group);

// The entry "Tabelle und Diagramm …" (Strg+T) in each group box's context
// menu, and its key in each group. Adds only: the window's controls, tab
// chain and texts stay as they are.
void AttachCompanions(TForm1& form);

// The German window title, "Tabelle und Diagramm – Binomialverteilung".
QString CompanionTitle(FieldGroup group);

}  // namespace kalmira

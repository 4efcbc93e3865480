// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The companion's table: the rows companion_form gives, cells selectable,
// Strg+C copies the selection as companion_form writes it (SelectionText).

#include <QStandardItemModel>
#include <QTableView>

#include "companion_form/companion_form.h"

namespace kalmira {

class CopyingTableView : public QTableView {
    Q_OBJECT

public:
    // Shows its rows in `model`, which the view takes.
    CopyingTableView(QStandardItemModel* model, QWidget* parent = nullptr);
    // The table to show; an empty one (a refusal) leaves no rows.
    void SetTable(CompanionTableText text);
    const CompanionTableText& Shown() const { return shown; }
    // What Strg+C puts on the clipboard for the selected cells.
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStandardItemModel* model;
    CompanionTableText shown;
};

}  // namespace kalmira

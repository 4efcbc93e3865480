// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The companion's table: cells selectable, Strg+C copies the selection as
// tab-separated lines; and the table as CSV text with ";" between columns.

#include <QStandardItemModel>
#include <QTableView>

namespace kalmira {

class CopyingTableView : public QTableView {
    Q_OBJECT

public:
    explicit CopyingTableView(QWidget* parent = nullptr);
    // The selected cells, one line per row that has any, the row's selected
    // cells in column order separated by tabs; lines end with "\n".
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Header and rows, ";" between cells, "\r\n" after each line; a cell with
// ";", a quote or a line break is quoted, its quotes doubled.
QString CsvText(const QStandardItemModel& model);

}  // namespace kalmira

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
    // The line naming the distribution and its parameters, first in a copy.
    void SetHeading(const QString& text) { heading = text; }
    const QString& Heading() const { return heading; }
    // The heading, the captions of the columns that have selected cells,
    // then one line per row that has any, the row's selected cells in column
    // order; cells separated by tabs, lines ending with "\n".
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString heading;
};

// The heading as its first line (its "; " part it into cells), then header
// and rows, ";" between cells, "\r\n" after each line; a cell with ";", a
// quote or a line break is quoted, its quotes doubled.
QString CsvText(const QString& heading, const QStandardItemModel& model);

}  // namespace kalmira

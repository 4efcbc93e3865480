// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion/table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <map>

namespace kalmira {

CopyingTableView::CopyingTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
}

QString CopyingTableView::SelectionText() const
{
    std::map<int, std::map<int, QString>> cells;
    std::map<int, QString> captions;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        cells[index.row()][index.column()] = index.data().toString();
        captions[index.column()] = model()->headerData(index.column(), Qt::Horizontal).toString();
    }
    if (cells.empty()) return {};
    QString text;
    if (!heading.isEmpty()) text += heading + '\n';
    QStringList header;
    for (const auto& [column, caption] : captions) header << caption;
    text += header.join('\t') + '\n';
    for (const auto& [row, columns] : cells) {
        QStringList line;
        for (const auto& [column, cell] : columns) line << cell;
        text += line.join('\t') + '\n';
    }
    return text;
}

void CopyingTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

namespace {

QString CsvCell(QString cell)
{
    if (!cell.contains(';') && !cell.contains('"') && !cell.contains('\n') && !cell.contains('\r'))
        return cell;
    cell.replace("\"", "\"\"");
    return '"' + cell + '"';
}

}  // namespace

QString CsvText(const QString& heading, const QStandardItemModel& model)
{
    QString text;
    if (!heading.isEmpty()) text += heading + "\r\n";
    QStringList header;
    for (int column = 0; column < model.columnCount(); ++column)
        header << CsvCell(model.headerData(column, Qt::Horizontal).toString());
    text += header.join(';') + "\r\n";
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList line;
        for (int column = 0; column < model.columnCount(); ++column)
            line << CsvCell(model.index(row, column).data().toString());
        text += line.join(';') + "\r\n";
    }
    return text;
}

}  // namespace kalmira

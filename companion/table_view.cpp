// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion/table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <utility>
#include <vector>

namespace kalmira {

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CopyingTableView::CopyingTableView(QStandardItemModel* model, QWidget* parent)
    : QTableView(parent), model(model)
{
    setModel(model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
}

void CopyingTableView::SetTable(CompanionTableText text)
{
    shown = std::move(text);
    model->clear();
    if (shown.columns.empty()) return;
    QStringList captions;
    for (const std::string& caption : shown.columns) captions << Utf8(caption);
    model->setHorizontalHeaderLabels(captions);
    for (const auto& row : shown.rows) {
        QList<QStandardItem*> cells;
        for (const std::string& cell : row) {
            auto* item = new QStandardItem(Utf8(cell));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells << item;
        }
        model->appendRow(cells);
    }
}

QString CopyingTableView::SelectionText() const
{
    std::vector<std::pair<int, int>> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.emplace_back(index.row(), index.column());
    return Utf8(kalmira::SelectionText(shown, selected));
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

}  // namespace kalmira

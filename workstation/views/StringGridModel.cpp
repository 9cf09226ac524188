/*
 * Shows a StringGrid whose row 0 is the header. rowCount leaves that row out, text and data shift
 * every model row down by one grid row, and headerData reads row 0. setGrid swaps the whole grid
 * under a model reset; appendRows announces an insertion, so views keep their selection and scroll
 * position.
 */
#include "StringGridModel.h"

StringGridModel::StringGridModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void StringGridModel::setGrid(StringGrid grid) {
    beginResetModel();
    rows = std::move(grid);
    endResetModel();
}

void StringGridModel::appendRows(const StringGrid& more) {
    // A grid of its header only, or of no rows, adds nothing; its last inserted row would fall
    // before its first.
    if (more.rowCount() < 2)
        return;
    const int first = rowCount();
    // Example: a model of 10 rows and a grid of a header and 3 rows insert model rows 10..12.
    beginInsertRows(QModelIndex(), first, first + more.rowCount() - 2);
    for (int r = 1; r < more.rowCount(); ++r)
        rows.appendRow(more.row(r));
    endInsertRows();
}

QString StringGridModel::text(int row, int column) const {
    // Model row 0 is grid row 1, the first below the header.
    const int gridRow = row + 1;
    if (row < 0 || gridRow >= rows.rowCount() || column < 0 || column >= rows.columnCount())
        return {};
    return rows.cell(gridRow, column);
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // An empty grid gives 0 rows rather than -1.
    return parent.isValid() ? 0 : qMax(0, rows.rowCount() - 1);
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows.columnCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    // The tooltip shows a text whole where its column is too narrow for it.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid())
        return {};
    return text(index.row(), index.column());
}

// Only the top header shows text; rows carry no numbers at the side.
QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (rows.rowCount() == 0 || section < 0 || section >= rows.columnCount())
        return {};
    return rows.cell(0, section);
}

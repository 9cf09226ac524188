/*
 * Holds the journal rows in a JournalRows and shows them through the table-model interface, with a
 * flag for the single placeholder row. appendRows and showEmptyRow tell the view exactly which
 * rows appear. clear, and the switch from the placeholder to real rows, reset the view instead.
 * csvSource puts the headers in as row 0 over the same rows for the export.
 */
#include "JournalModel.h"

JournalModel::JournalModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , headers(std::move(headers)) {}

void JournalModel::clear() {
    beginResetModel();
    journal.clear();
    emptyRow = false;
    endResetModel();
}

void JournalModel::appendRows(JournalRows&& more) {
    if (more.rowCount() == 0)
        return;
    // The placeholder occupies row 0, so real rows cannot simply be inserted after it; a reset
    // replaces it in one step.
    if (emptyRow) {
        beginResetModel();
        emptyRow = false;
        journal.append(std::move(more));
        endResetModel();
        return;
    }
    // With 10 rows held and 5 added, rows 10 to 14 are announced.
    const int first = journal.rowCount();
    beginInsertRows(QModelIndex(), first, first + more.rowCount() - 1);
    journal.append(std::move(more));
    endInsertRows();
}

void JournalModel::showEmptyRow() {
    if (journal.rowCount() > 0 || emptyRow)
        return;
    beginInsertRows(QModelIndex(), 0, 0);
    emptyRow = true;
    endInsertRows();
}

QString JournalModel::text(int row, int column) const {
    return journal.text(row, column);
}

QStringList JournalModel::row(int row) const {
    QStringList cells;
    for (int c = 0; c < JournalRows::ColumnCount; ++c)
        cells << text(row, c);
    return cells;
}

GridCsv::Source JournalModel::csvSource() const {
    GridCsv::Source source;
    // rowCount counts the placeholder, so a period without operations exports the header and one
    // line of empty cells.
    source.rows = 1 + rowCount();
    source.columns = JournalRows::ColumnCount;
    source.cell = [this](int row, int column) {
        return row == 0 ? headers.value(column) : journal.text(row - 1, column);
    };
    return source;
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return emptyRow ? 1 : journal.rowCount();
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : JournalRows::ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The placeholder reads as row 0 of an empty journal, which gives empty text in every column.
    return journal.text(index.row(), index.column());
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation == Qt::Vertical)
        return {};
    return headers.value(section);
}

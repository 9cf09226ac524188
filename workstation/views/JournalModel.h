#pragma once

#include "data/JournalRows.h"
#include "views/GridCsv.h"

#include <QAbstractTableModel>
#include <QStringList>

// The journal grid as a table model over raw rows: a cell's text is made when the view paints it, or
// when the export writes it. A period without operations shows one empty row, as the grid always did.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit JournalModel(QStringList headers, QObject* parent = nullptr);

    // No rows, not even the empty one.
    void clear();
    // Adds the rows of more at the end, in one step for the view; more is left empty.
    void appendRows(JournalRows&& more);
    // The one empty row of a period without operations (only while there are no rows).
    void showEmptyRow();

    // A data row's cell (row 0 is the first row below the header); empty outside the rows.
    QString text(int row, int column) const;
    // A data row's cells.
    QStringList row(int row) const;
    // The header and the rows as the export writes them.
    GridCsv::Source csvSource() const;
    const JournalRows& rows() const { return journal; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList headers;
    JournalRows journal;
    bool emptyRow = false;
};

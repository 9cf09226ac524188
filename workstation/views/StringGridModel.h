#pragma once

#include "data/StringGrid.h"

#include <QAbstractTableModel>

// A StringGrid as a table model: its row 0 is the header, the rows below it are the model's rows. The
// view asks only for the cells it paints, so a grid of a hundred thousand rows shows at once.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit StringGridModel(QObject* parent = nullptr);

    // Replaces every row and column; views drop their selection.
    void setGrid(StringGrid grid);
    // Adds the data rows of more (its rows below its header row) at the end.
    void appendRows(const StringGrid& more);
    const StringGrid& grid() const { return rows; }
    // The text of a data row's cell (row 0 is the first row below the header); empty outside the grid.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StringGrid rows;
};

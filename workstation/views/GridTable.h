#pragma once

#include <QList>

class QTableView;
class QAbstractItemModel;

// What the three grids of the views share: the model under the view, the look of a plain text grid
// whose header row is the model's header, and the id of the selection.
namespace GridTable {

// Rows of one fixed height (the view then lays out a hundred thousand rows without measuring them),
// no row header, resizable columns, the given widths for the first columns, each widened to what its
// header and rows need.
void setUp(QTableView& view, QAbstractItemModel& model, const QList<int>& widths, int rowHeight);

// The top row of the selection (the current row when nothing is selected); -1 when there is none.
int selectedRow(const QTableView& view);

// Selects and shows the data row (0 for the first row below the header), when there is one.
void selectRow(QTableView& view, int row);

} // namespace GridTable

#pragma once

#include <QList>

class QTableView;

// Columns of the lists and grids as wide as their header and their rows need, never narrower than
// designed (or than the operator made them). A column stops growing at WidestColumn; a longer text in it
// is shortened, the view's tooltip or the row's window shows it whole.
namespace ColumnFit {

constexpr int WidestColumn = 400;

// Widens the columns that are narrower than their contents, now.
void fit(QTableView& view);

// Widens them after every reset of the model and every new row, once the view has taken the change, a few
// columns each turn of the event loop.
void keepFitted(QTableView& view);

} // namespace ColumnFit

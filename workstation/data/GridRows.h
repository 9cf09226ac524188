#pragma once

#include "StringGrid.h"

// Grids filled by the data store keep the header row the page put at row 0; data rows follow it.
namespace GridRows {

// Drops every row below the header (an empty header row is made when the grid has none).
void keepHeaderOnly(StringGrid& grid);

// The grid a query without rows leaves: the header and one empty row, the column count unchanged.
void leaveOneEmptyRow(StringGrid& grid);

// The grid row (1 for the first data row) whose column 0 holds id, 0 when id is 0 or not found.
int rowOfId(const StringGrid& grid, qint64 id);

} // namespace GridRows

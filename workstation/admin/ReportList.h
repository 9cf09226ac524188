#pragma once

#include <QString>

class QTableWidget;
class StringGrid;

// The read-only report lists of the catalogue pages: whole rows selected, grid lines, a 16-pixel font;
// the first column holds the row's id (its caption).
namespace ReportList {

void setUp(QTableWidget* list);
// Copies the rows the data store filled (as many columns as the list has), widens the columns to their
// texts and selects and focuses the row the data store chose; none when it chose none.
void fill(QTableWidget* list, const StringGrid& rows);
// The caption (id text) of the selected row; empty when no row is selected.
QString selectedCaption(const QTableWidget* list);
// The text of a column of the selected row; empty when no row is selected.
QString selectedText(const QTableWidget* list, int column);
void selectRow(QTableWidget* list, int row);

} // namespace ReportList

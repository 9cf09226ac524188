/*
 * Helpers that keep row 0 of a StringGrid as the page's header. They clear the rows below it,
 * leave one blank data row, or find the data row whose column 0 holds an id.
 */
#include "GridRows.h"

namespace GridRows {

void keepHeaderOnly(StringGrid& grid) {
    const QStringList header = grid.rowCount() > 0 ? grid.row(0) : QStringList();
    grid.clear();
    grid.appendRow(header);
}

void leaveOneEmptyRow(StringGrid& grid) {
    keepHeaderOnly(grid);
    grid.appendRow({});
}

int rowOfId(const StringGrid& grid, qint64 id) {
    if (id == 0)
        return 0;
    const QString idText = QString::number(id);
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.columnCount() > 0 && grid.cell(r, 0) == idText)
            return r;
    }
    return 0;
}

} // namespace GridRows

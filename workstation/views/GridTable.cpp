/*
 * Sets up a table view over a model as a read-only grid with rows of one fixed height, and reads
 * or moves its selection by row. setUp applies the given column widths again after every model
 * reset and hands the view to ColumnFit. The other two functions work on whatever model and
 * selection model the view holds, and do nothing useful without them.
 */
#include "GridTable.h"

#include "widgets/ColumnFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace GridTable {

void setUp(QTableView& view, QAbstractItemModel& model, const QList<int>& widths, int rowHeight) {
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view.horizontalHeader()->setHighlightSections(false);
    view.setWordWrap(false);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < widths.size(); ++c)
        view.setColumnWidth(c, widths.at(c));
    // A model reset forgets the widths of the columns it had; the chosen ones stay, widened to what the
    // new rows need.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [&view, widths] {
        for (int c = 0; c < widths.size(); ++c)
            view.setColumnWidth(c, widths.at(c));
    });
    ColumnFit::keepFitted(view);
}

int selectedRow(const QTableView& view) {
    if (!view.selectionModel())
        return -1;
    int top = -1;
    // Ranges may come in any order, so the smallest top wins: with rows 5 to 7 and row 2 selected,
    // the result is 2.
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        if (top < 0 || range.top() < top)
            top = range.top();
    }
    return top < 0 ? view.currentIndex().row() : top;
}

void selectRow(QTableView& view, int row) {
    // An out-of-range row, the -1 of selectedRow included, is ignored.
    if (!view.model() || row < 0 || row >= view.model()->rowCount())
        return;
    const QModelIndex index = view.model()->index(row, 0);
    // ClearAndSelect with Rows replaces the selection by the whole row and makes its column 0
    // current.
    view.selectionModel()->setCurrentIndex(index,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(index);
}

} // namespace GridTable

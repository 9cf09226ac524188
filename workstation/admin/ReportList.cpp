/*
 * Sets up and fills the read-only report tables of the catalogue pages, and reads the operator's
 * selection back from them. fill copies a StringGrid into the table while its signals are blocked,
 * so refilling emits no selection changes. It then fits the columns and selects the grid's chosen
 * row through selectRow, after the blocker is gone, so only that final selection is signalled.
 * selectedText and selectedCaption read the row of the first selected item, which relies on the
 * whole-row, single selection that setUp sets.
 */
#include "ReportList.h"

#include "data/StringGrid.h"
#include "widgets/ColumnFit.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

namespace ReportList {

void setUp(QTableWidget* list) {
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setShowGrid(true);
    list->setSortingEnabled(false);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    QFont font = list->font();
    font.setPixelSize(16);
    list->setFont(font);
}

void fill(QTableWidget* list, const StringGrid& rows) {
    {
        // Filling is not a choice of the operator: only the final selection is reported.
        const QSignalBlocker blocker(list);
        list->clearContents();
        list->setRowCount(rows.rowCount());
        // Extra grid columns are dropped. After clearContents, table columns the grid lacks stay
        // empty: a 7-column table filled from a 5-column grid keeps columns 5 and 6 blank.
        const int columns = std::min(list->columnCount(), rows.columnCount());
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                auto* item = new QTableWidgetItem(rows.cell(r, c));
                // A text shortened to fit its column is read whole in the tooltip.
                item->setToolTip(item->text());
                list->setItem(r, c, item);
            }
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
    ColumnFit::fit(*list);
    selectRow(list, rows.selectedRow);
}

void selectRow(QTableWidget* list, int row) {
    // A row outside the table, such as -1 for no choice, leaves nothing selected.
    if (row < 0 || row >= list->rowCount()) {
        list->clearSelection();
        return;
    }
    list->setCurrentCell(row, 0);
    list->selectRow(row);
    list->scrollToItem(list->item(row, 0));
}

QString selectedText(const QTableWidget* list, int column) {
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return {};
    const QTableWidgetItem* item = list->item(selected.first()->row(), column);
    return item ? item->text() : QString();
}

QString selectedCaption(const QTableWidget* list) {
    return selectedText(list, 0);
}

} // namespace ReportList

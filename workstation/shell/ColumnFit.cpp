#include "ColumnFit.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <memory>

void ColumnFit::fit(QTableView& view) {
    QHeaderView* header = view.horizontalHeader();
    if (!view.model())
        return;
    for (int c = 0; c < header->count(); ++c) {
        // A column designed with no width is one not meant for reading.
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
            continue;
        if (c == header->count() - 1 && header->stretchLastSection())
            continue;
        const int needed = std::min(
            WidestColumn, std::max(header->sectionSizeHint(c),
                                   static_cast<const QAbstractItemView&>(view).sizeHintForColumn(c)));
        if (header->sectionSize(c) < needed)
            view.setColumnWidth(c, needed);
    }
}

void ColumnFit::keepFitted(QTableView& view) {
    // One fit at a time, run once the view has taken the change: a journal loading in slices inserts
    // rows hundreds of times, and each fit measures the texts of many rows.
    auto pending = std::make_shared<bool>(false);
    const auto later = [&view, pending] {
        if (*pending)
            return;
        *pending = true;
        QMetaObject::invokeMethod(
            &view,
            [&view, pending] {
                *pending = false;
                fit(view);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(view.model(), &QAbstractItemModel::modelReset, &view, later);
    QObject::connect(view.model(), &QAbstractItemModel::headerDataChanged, &view, later);
    // A view measures at most its first rows for a column's width, so rows added after them widen
    // nothing.
    QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view,
                     [&view, later](const QModelIndex&, int first, int) {
                         if (first < view.horizontalHeader()->resizeContentsPrecision())
                             later();
                     });
    fit(view);
}

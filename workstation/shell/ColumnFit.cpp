#include "ColumnFit.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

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
    const auto later = [&view] {
        QMetaObject::invokeMethod(
            &view, [&view] { fit(view); }, Qt::QueuedConnection);
    };
    QObject::connect(view.model(), &QAbstractItemModel::modelReset, &view, later);
    QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view, later);
    QObject::connect(view.model(), &QAbstractItemModel::headerDataChanged, &view, later);
    fit(view);
}

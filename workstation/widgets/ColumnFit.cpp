#include "ColumnFit.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// Widens one column when its header or its rows need more room than it has.
void fitColumn(QTableView& view, int c) {
    using ColumnFit::WidestColumn;
    QHeaderView* header = view.horizontalHeader();
    // A column designed with no width is one not meant for reading.
    if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
        return;
    if (c == header->count() - 1 && header->stretchLastSection())
        return;
    const int needed =
        std::min(WidestColumn, std::max(header->sectionSizeHint(c),
                                        static_cast<const QAbstractItemView&>(view).sizeHintForColumn(c)));
    if (header->sectionSize(c) < needed)
        view.setColumnWidth(c, needed);
}

// Fits the columns once the view has taken a change, a few at a time: measuring a column reads up to a
// thousand of its rows, and a wide grid's whole fit would keep the window from answering for a long
// moment. A change while fitting starts the columns again.
class Fitter {
public:
    explicit Fitter(QTableView& view)
        : view(view) {}

    static void later(const std::shared_ptr<Fitter>& fitter) {
        fitter->next = 0;
        if (fitter->queued)
            return;
        fitter->queued = true;
        QMetaObject::invokeMethod(
            &fitter->view, [fitter] { step(fitter); }, Qt::QueuedConnection);
    }

private:
    static constexpr std::chrono::milliseconds Slice{10};

    static void step(const std::shared_ptr<Fitter>& fitter) {
        fitter->queued = false;
        if (!fitter->view.model())
            return;
        const auto sliceEnd = std::chrono::steady_clock::now() + Slice;
        const int count = fitter->view.horizontalHeader()->count();
        while (fitter->next < count) {
            fitColumn(fitter->view, fitter->next++);
            if (std::chrono::steady_clock::now() >= sliceEnd)
                break;
        }
        if (fitter->next < count && !fitter->queued) {
            fitter->queued = true;
            QMetaObject::invokeMethod(
                &fitter->view, [fitter] { step(fitter); }, Qt::QueuedConnection);
        }
    }

    QTableView& view;
    int next = 0;
    bool queued = false;
};

} // namespace

void ColumnFit::fit(QTableView& view) {
    if (!view.model())
        return;
    for (int c = 0; c < view.horizontalHeader()->count(); ++c)
        fitColumn(view, c);
}

void ColumnFit::keepFitted(QTableView& view) {
    // Run once the view has taken the change: a journal loading in slices inserts rows hundreds of times.
    const auto fitter = std::make_shared<Fitter>(view);
    const auto later = [fitter] {
        Fitter::later(fitter);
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

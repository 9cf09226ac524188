#pragma once

#include <QStyledItemDelegate>

// Rows at least a given height, whatever their font: on a touch panel a row must take a finger.
class MinimumRowHeight : public QStyledItemDelegate {
public:
    // The height a finger needs on a small touch panel.
    static constexpr int Touch = 32;

    MinimumRowHeight(int height, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height;
};

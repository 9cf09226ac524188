/*
 * Raises only the height of the style's natural cell size; the width, and rows already taller,
 * stay as the style measures them.
 */
#include "MinimumRowHeight.h"

MinimumRowHeight::MinimumRowHeight(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent)
    , height(rowHeight) {}

QSize MinimumRowHeight::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return {natural.width(), qMax(natural.height(), height)};
}

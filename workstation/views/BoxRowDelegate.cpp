/*
 * Paints each cell of a container row itself instead of leaving it to the style. The row's first
 * column tells whether the row is a container at all. The closing column of the same model row
 * then picks the colour through BoxRowColours.
 */
#include "BoxRowDelegate.h"

#include "BoxRowColours.h"
#include "StringGridModel.h"

#include <QPainter>

BoxRowDelegate::BoxRowDelegate(const StringGridModel& model, int closingColumn, QObject* parent)
    : QStyledItemDelegate(parent)
    , model(model)
    , closingColumn(closingColumn) {}

void BoxRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // A row without a number (the totals row, the empty row of an empty list) is no container.
    if (model.text(index.row(), 0).isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool open = BoxRowColours::isOpenText(model.text(index.row(), closingColumn));
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // save and restore keep the clip, pen and font from reaching later cells. The clip holds a
    // long single-line text inside its own cell, since the text is not elided.
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, BoxRowColours::row(open, selected));
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    const QRect textRect = option.rect.adjusted(2, 2, -2, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    painter->restore();
}

#pragma once

#include <QStyledItemDelegate>

class StringGridModel;

// Paints the container list's cells in the colours of their container's state (red open, green
// closed, bright when selected), black text at the cell's top-left corner.
class BoxRowDelegate : public QStyledItemDelegate {
public:
    BoxRowDelegate(const StringGridModel& model, int closingColumn, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const StringGridModel& model;
    int closingColumn;
};

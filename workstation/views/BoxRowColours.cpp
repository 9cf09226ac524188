/*
 * Picks fixed RGB colours for container rows by their open and selected state, and recognises an
 * open container by the exact text of its closing column.
 */
#include "BoxRowColours.h"

#include <QString>

namespace BoxRowColours {

QColor row(bool open, bool selected) {
    if (open)
        return selected ? QColor(250, 50, 50) : QColor(255, 204, 204);
    return selected ? QColor(50, 250, 50) : QColor(204, 255, 204);
}

QColor closedContents() {
    return QColor(250, 210, 210);
}

bool isOpenText(const QString& closingColumn) {
    return closingColumn == u"открыт";
}

} // namespace BoxRowColours

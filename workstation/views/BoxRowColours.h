#pragma once

#include <QColor>

// The colours of the container list and the contents window: open containers are red, closed ones
// green, a selected row is the bright tone of its state; a closed container's contents are pink.
namespace BoxRowColours {
QColor row(bool open, bool selected);
QColor closedContents();
// The container list's "Дата закрытия" column reads this while the container is open.
bool isOpenText(const QString& closingColumn);
} // namespace BoxRowColours

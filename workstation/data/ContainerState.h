#pragma once

#include <QString>

// A container's live totals with its type and open state, as the packing page and the contents window
// show them. The totals are the engine's texts (12.345, or 2 for a whole number), "0" when empty.
struct ContainerState {
    QString sVesNetto;
    QString sVesGross;
    QString sCost;
    QString sCount;
    QString sName;     // the container type's name
    QString sDateOpen; // opening date and time
    qint64 containerNameId = 0;
    bool isOpened = false;
};

#pragma once

#include "WorkstationScaleLines.h"

#include <QStringList>

// The seven scale types of the "Тип весов:" list; the position in the list is the stored type index.
enum ScaleType {
    ScaleTypeBta60 = 0,
    ScaleTypeBhCi = 1,
    ScaleTypeA12e = 2,
    ScaleTypeTbe = 3,
    ScaleTypeCasLp16 = 4,
    ScaleTypeCasLp15 = 5,
    ScaleTypeR320 = 6,
};
inline constexpr int ScaleTypeCount = WorkstationScaleTypeCount;
static_assert(ScaleTypeR320 + 1 == ScaleTypeCount);

// How the port is set for a type (no flow control always); a type outside the list gets the defaults.
struct ScaleLine {
    int baudRate = 4800;
    bool evenParity = false;
    int sendIntervalMs = 500;
};
ScaleLine scaleLine(int type);

// The names of the list, in index order.
QStringList scaleTypeNames();

bool isCasLpType(int type);

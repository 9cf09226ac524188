#pragma once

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
inline constexpr int ScaleTypeCount = 7;

// How the port is set for a type: 8 data bits, 1 stop bit, no flow control always; these vary.
struct ScaleLine {
    int baudRate = 4800;
    bool evenParity = false;
    int sendIntervalMs = 500;
};
ScaleLine scaleLine(int type);

// The names of the list, in index order.
QStringList scaleTypeNames();

bool isCasLpType(int type);

/*
 * Maps a stored scale-type index to its port settings and its list name; the names follow the
 * order of the ScaleType values.
 */
#include "ScaleTypes.h"

ScaleLine scaleLine(int type) {
    // An index such as -1 or 7 reads no table entry and gets ScaleLine's defaults.
    if (type < 0 || type >= ScaleTypeCount)
        return {};
    const WorkstationScaleLine& line = workstationScaleLines[type];
    return {line.baudRate, line.evenParity, line.sendIntervalMs};
}

QStringList scaleTypeNames() {
    return {QStringLiteral("BTA-60"),        QStringLiteral("BH-..-a-CI (v2303)"),
            QStringLiteral("A12E"),          QStringLiteral("TBE"),
            QStringLiteral("CAS LP (v1.6)"), QStringLiteral("CAS LP (v1.5)"),
            QStringLiteral("Rinstrum R320")};
}

bool isCasLpType(int type) {
    return type == ScaleTypeCasLp16 || type == ScaleTypeCasLp15;
}

#include "ScaleTypes.h"

ScaleLine scaleLine(int type) {
    ScaleLine line;
    line.evenParity = type == ScaleTypeBta60;
    line.baudRate = type >= ScaleTypeCasLp16 ? 9600 : 4800;
    line.sendIntervalMs = type == ScaleTypeCasLp15 ? 300 : 500;
    return line;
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

#pragma once

#include "data/GoodParameters.h"

#include <QString>
#include <QtGlobal>

// The container being filled and the editor flags of the packing workflow. Every change of database or
// operator starts it afresh.
struct PackingContext {
    // The good selected on the packing page; sGoodId empty and every field empty when none is.
    QString sGoodId;
    GoodParameters good;
    // The numbers the next item gets within the container and within the container for the good.
    QString sNextNum1 = QStringLiteral("0");
    QString sNextNum2 = QStringLiteral("0");
    // The last item created in this run; empty after a delete, at start and in another database.
    QString lastInsertID;

    bool ifRunEditor = false;
    bool ifRunEditorBox = false;
    bool ConteinerOpened = false;
    qint64 ConteinerID = 0;
    qint64 ConteinerNameID = 0;
    QString ConteinerName;
    QString ConteinerBCShablon;
    QString ConteinerBCType;
    QString lastInsertContID = QStringLiteral("0");
    double VesForSave = 0;

    void resetContainer() {
        ConteinerID = 0;
        ConteinerNameID = 0;
        ConteinerBCShablon.clear();
        ConteinerBCType.clear();
        ConteinerName.clear();
        ConteinerOpened = false;
    }
};

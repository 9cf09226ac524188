#pragma once

#include <QString>
#include <QtGlobal>

// The container being filled and the editor flags of the packing workflow. Every change of database or
// operator starts it afresh.
struct PackingContext {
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

    void resetConteyner() {
        ConteinerID = 0;
        ConteinerNameID = 0;
        ConteinerBCShablon.clear();
        ConteinerBCType.clear();
        ConteinerName.clear();
        ConteinerOpened = false;
    }
};

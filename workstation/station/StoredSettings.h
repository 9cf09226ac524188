#pragma once

#include "WorkstationConfig.h"

#include <QRect>
#include <QString>

// Every key of the workstation's settings.ini, as read when the main window is created and written when
// it closes. Integers follow IniReadInteger: missing or empty gives the default, anything that is not a
// decimal integer gives -1, and -1 is then used as it is.
struct StoredSettings {
    static constexpr int NoBound = -100;

    // UIPOS
    int Top = NoBound;
    int Left = NoBound;
    int Width = NoBound;
    int Height = NoBound;
    // SKIN
    QString SkinDirectory; // written only
    QString SkinName;      // empty keeps the designed skin
    bool SkinActive = true;
    // COMPORT
    QString COMNAME;
    int VESTYPE = 0;
    // GLOBAL (and UIPOS/sPanelAnderListW)
    WorkstationConfig config;
    int ComboBoxIsGross = 1;
    bool NotUseSysData = true;
    QString DataForUse; // short date text; read only when NotUseSysData ends up false

    // The saved bounds count only when all four are present.
    bool hasBounds() const;
    QRect bounds() const { return QRect(Left, Top, Width, Height); }

    static StoredSettings read(const QString& fileName);
    // Bounds and the side panel width are written only when the window is not maximised, so a maximised
    // close keeps the last normal geometry; COMNAME only when a port name is shown.
    void write(const QString& fileName, bool maximised) const;
};

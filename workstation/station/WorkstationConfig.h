#pragma once

#include "labels/LabelPrintSettings.h"

// The workstation's configuration as the main window holds it: loaded from settings.ini when the window
// is created, changed by the settings page and the packing page, written back when the window closes.
struct WorkstationConfig {
    int PrintCount = 1;
    // Decimals of the raw number the scale sends (0..3); -1 takes the position the scale reports.
    int ScalesPosPoint = -1;
    int sPanelAnderListW = 225;
    bool isEkran800480 = false;
    bool workWithoutConteyner = true;
    bool AvtomatON = false;
    int AutoCount = 2;
    int VesDelta = 0;
    int VesMin = 0;
    LabelPrintSettings print; // section PRINT
    // Reopen a scale port that was lost rather than closed by the operator.
    bool AutoReconnect = true;
};

#pragma once

#include "LabelOutput.h"

// Prints labels through Qt Print Support (CUPS on Linux) without any dialog, on the named printer or
// the system's default, at the label's exact paper size with no margins.
class PrinterLabelOutput : public LabelOutput {
public:
    explicit PrinterLabelOutput(QString printerName = {});

    QString print(const Job& job, const std::function<void(QPainter&)>& drawPage) override;

    // True when the system knows at least one printer (or the named one exists).
    static bool available(const QString& printerName);

private:
    QString printerName;
};

#pragma once

#include "CupsClient.h"
#include "LabelOutput.h"

// Prints labels through CUPS without any dialog, on the named queue or the system's default, at the
// queue's own resolution (or `dpi` when given) and the label's exact size. A queue whose driver reads
// raster (the label printers' drivers) gets the label's dots as they are, so every barcode module is a
// whole number of the printer's dots and the driver counts the copies; any other queue gets a PDF of
// the exact size, drawn on the same dot grid, one page per copy.
class PrinterLabelOutput : public LabelOutput {
public:
    explicit PrinterLabelOutput(QString printerName = {}, int dpi = 0);

    QString print(const Job& job, const DrawPage& drawPage) override;
    QString lastDestination() const override { return {}; }

    // The resolution and form of the last job ("203 dpi, растр"), for tests and the status bar.
    int lastDpi() const { return usedDpi; }
    bool lastWasRaster() const { return usedRaster; }

    // True when CUPS has a default printer (or knows the named one).
    static bool available(const QString& printerName);

    // The CUPS page size option that names the label's size exactly: "Custom.60x40mm".
    static QByteArray pageSizeOption(const QSizeF& paperMm);

private:
    QString submitted(const CupsClient::Submitted& job, const CupsClient::Queue& queue);

    QString printerName;
    int dpi;
    int usedDpi = 0;
    bool usedRaster = false;
};

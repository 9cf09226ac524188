#pragma once

#include <QPointF>
#include <QString>

// Section PRINT of settings.ini: where labels go and the printer's calibration.
struct LabelPrintSettings {
    QString PrinterName; // empty: the system's default printer
    QString PdfFolder;   // not empty: every label is written there as a PDF file instead of printed
    double OffsetX = 0;  // mm, added to every position (printer calibration; negative moves left/up)
    double OffsetY = 0;

    QPointF offsetMm() const { return {OffsetX, OffsetY}; }

    // Offsets accept "." or ","; anything unreadable, or beyond ±50 mm, counts as 0.
    static LabelPrintSettings read(const QString& fileName);
    void write(const QString& fileName) const;
};

#include "LabelPrintSettings.h"

#include "data/IniFile.h"

#include <QLocale>

#include <cmath>

namespace {

const QString PRINT = QStringLiteral("PRINT");

// A calibration offset beyond half a decimetre is a typo, not a printer's drift.
constexpr double MaxOffsetMm = 50;

double readOffset(const QString& key, const QString& file) {
    QString text = IniReadString(PRINT, key, file);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) && std::abs(value) <= MaxOffsetMm ? value : 0;
}

// An offset the file gives in its own form ("0,5", or a typo read as 0) stays while it is unchanged.
void writeOffset(const QString& key, double value, const QString& file) {
    if (!IniReadString(PRINT, key, file).isEmpty() && readOffset(key, file) == value)
        return;
    IniWriteString(PRINT, key, QLocale::c().toString(value, 'g', 6), file);
}

} // namespace

LabelPrintSettings LabelPrintSettings::read(const QString& file) {
    LabelPrintSettings s;
    s.PrinterName = IniReadString(PRINT, QStringLiteral("PrinterName"), file);
    s.PdfFolder = IniReadString(PRINT, QStringLiteral("PdfFolder"), file);
    s.OffsetX = readOffset(QStringLiteral("OffsetX"), file);
    s.OffsetY = readOffset(QStringLiteral("OffsetY"), file);
    return s;
}

void LabelPrintSettings::write(const QString& file) const {
    IniWriteString(PRINT, QStringLiteral("PrinterName"), PrinterName, file);
    IniWriteString(PRINT, QStringLiteral("PdfFolder"), PdfFolder, file);
    writeOffset(QStringLiteral("OffsetX"), OffsetX, file);
    writeOffset(QStringLiteral("OffsetY"), OffsetY, file);
}

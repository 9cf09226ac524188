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
    IniWriteString(PRINT, QStringLiteral("OffsetX"), QLocale::c().toString(OffsetX, 'g', 6), file);
    IniWriteString(PRINT, QStringLiteral("OffsetY"), QLocale::c().toString(OffsetY, 'g', 6), file);
}

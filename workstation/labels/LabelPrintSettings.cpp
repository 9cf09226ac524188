#include "LabelPrintSettings.h"

#include "data/IniFile.h"

#include <QLocale>

#include <cmath>

namespace {

const QString PRINT = QStringLiteral("PRINT");

// A calibration offset beyond half a decimetre is a typo, not a printer's drift.
constexpr double MaxOffsetMm = 50;
constexpr int MaxDpi = 2400;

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

LabelPrintSettings::Language readLanguage(const QString& file) {
    const QString text = IniReadString(PRINT, QStringLiteral("PrinterLanguage"), file).toLower();
    if (text == QLatin1String("zpl"))
        return LabelPrintSettings::Language::Zpl;
    if (text == QLatin1String("tspl"))
        return LabelPrintSettings::Language::Tspl;
    return LabelPrintSettings::Language::Cups;
}

} // namespace

QString LabelPrintSettings::languageName(Language language) {
    switch (language) {
    case Language::Zpl:
        return QStringLiteral("zpl");
    case Language::Tspl:
        return QStringLiteral("tspl");
    case Language::Cups:
        break;
    }
    return QStringLiteral("cups");
}

int LabelPrintSettings::maxDarkness(Language language) {
    switch (language) {
    case Language::Zpl:
        return 30;
    case Language::Tspl:
        return 15;
    case Language::Cups:
        break;
    }
    return -1;
}

LabelPrintSettings LabelPrintSettings::read(const QString& file) {
    LabelPrintSettings s;
    s.PrinterName = IniReadString(PRINT, QStringLiteral("PrinterName"), file);
    s.PdfFolder = IniReadString(PRINT, QStringLiteral("PdfFolder"), file);
    s.OffsetX = readOffset(QStringLiteral("OffsetX"), file);
    s.OffsetY = readOffset(QStringLiteral("OffsetY"), file);
    s.PrinterLanguage = readLanguage(file);
    s.PrinterUri = IniReadString(PRINT, QStringLiteral("PrinterUri"), file);
    const int dpi = IniReadInteger(PRINT, QStringLiteral("PrinterDpi"), 0, file);
    s.PrinterDpi = dpi >= 0 && dpi <= MaxDpi ? dpi : 0;
    // The darkness is checked against the language when a label goes out, so a wrong one is named then.
    s.Darkness = std::max(-1, IniReadInteger(PRINT, QStringLiteral("Darkness"), -1, file));
    s.AskPrinterStatus = IniReadString(PRINT, QStringLiteral("PrinterStatus"), file)
                             .trimmed()
                             .compare(u"off", Qt::CaseInsensitive) != 0;
    return s;
}

void LabelPrintSettings::write(const QString& file) const {
    IniWriteString(PRINT, QStringLiteral("PrinterName"), PrinterName, file);
    IniWriteString(PRINT, QStringLiteral("PdfFolder"), PdfFolder, file);
    writeOffset(QStringLiteral("OffsetX"), OffsetX, file);
    writeOffset(QStringLiteral("OffsetY"), OffsetY, file);
    // The printer language keys are written only when they differ from what the file gives, so a file
    // that never named them (every file from a Windows installation) gains no keys at the close.
    const LabelPrintSettings inFile = read(file);
    if (PrinterLanguage != inFile.PrinterLanguage)
        IniWriteString(PRINT, QStringLiteral("PrinterLanguage"), languageName(PrinterLanguage), file);
    if (PrinterUri != inFile.PrinterUri)
        IniWriteString(PRINT, QStringLiteral("PrinterUri"), PrinterUri, file);
    if (PrinterDpi != inFile.PrinterDpi)
        IniWriteString(PRINT, QStringLiteral("PrinterDpi"), QString::number(PrinterDpi), file);
    if (AskPrinterStatus != inFile.AskPrinterStatus)
        IniWriteString(PRINT, QStringLiteral("PrinterStatus"),
                       AskPrinterStatus ? QStringLiteral("auto") : QStringLiteral("off"), file);
    if (Darkness != inFile.Darkness)
        IniWriteString(PRINT, QStringLiteral("Darkness"),
                       Darkness < 0 ? QString() : QString::number(Darkness), file);
}

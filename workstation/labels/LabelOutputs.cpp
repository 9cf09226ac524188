/*
 * Builds the label output that the print settings call for, checking the choices in a fixed order.
 */
#include "LabelOutputs.h"

#include "DirectLabelOutput.h"
#include "PdfLabelOutput.h"
#include "PrinterLabelOutput.h"

#include <QDir>

namespace LabelOutputs {

std::unique_ptr<LabelOutput> fromSettings(const LabelPrintSettings& settings, const QString& fallbackFolder,
                                          QString* fallbackNote) {
    // A PDF folder wins over every printer setting; a PrinterDpi of zero or less falls back to
    // PdfLabelOutput::DefaultDpi.
    if (!settings.PdfFolder.isEmpty())
        return std::make_unique<PdfLabelOutput>(
            settings.PdfFolder, settings.PrinterDpi > 0 ? settings.PrinterDpi : PdfLabelOutput::DefaultDpi);
    if (settings.PrinterLanguage != LabelPrintSettings::Language::Cups)
        return std::make_unique<DirectLabelOutput>(settings.PrinterLanguage, settings.PrinterUri,
                                                   settings.PrinterDpi, settings.Darkness,
                                                   settings.AskPrinterStatus);
    // The CUPS output is kept when there is no fallback folder, when a printer is named, or when
    // available() with an empty name answers true; only otherwise do the labels go to the fallback
    // folder.
    if (fallbackFolder.isEmpty() || !settings.PrinterName.isEmpty() ||
        PrinterLabelOutput::available(QString()))
        return std::make_unique<PrinterLabelOutput>(settings.PrinterName, settings.PrinterDpi);
    if (fallbackNote)
        *fallbackNote = QStringLiteral("Принтер не найден: этикетки сохраняются в папку %1")
                            .arg(QDir::toNativeSeparators(fallbackFolder));
    return std::make_unique<PdfLabelOutput>(fallbackFolder);
}

} // namespace LabelOutputs

#include "DirectLabelOutput.h"

#include "LabelBitmap.h"
#include "LabelPrinterLanguage.h"
#include "LabelPrinterLink.h"

DirectLabelOutput::DirectLabelOutput(LabelPrintSettings::Language language, QString uri, int dpi,
                                     int darkness)
    : language(language)
    , uri(std::move(uri))
    , dpi(dpi > 0 ? dpi : DefaultDpi)
    , darkness(darkness) {}

QString DirectLabelOutput::print(const Job& job, const DrawPage& drawPage) {
    const bool zpl = language == LabelPrintSettings::Language::Zpl;
    const int maxDarkness = LabelPrintSettings::maxDarkness(language);
    if (darkness > maxDarkness)
        return QStringLiteral("плотность печати %1 вне пределов 0–%2 для %3")
            .arg(darkness)
            .arg(maxDarkness)
            .arg(zpl ? QStringLiteral("ZPL") : QStringLiteral("TSPL"));
    QString error;
    jobBytes.clear();
    for (int i = 0; i < job.labels; ++i) {
        const LabelBitmap label = LabelBitmap::render(
            job.paperMm, dpi, [&](QPainter& painter) { return drawPage(painter, i); }, &error);
        if (!error.isEmpty())
            return error;
        jobBytes += zpl ? LabelPrinterLanguage::zplJob(label, job.copies, darkness)
                        : LabelPrinterLanguage::tsplJob(label, job.paperMm, job.copies, darkness);
    }
    LabelPrinterLink::StatusQuestion status;
    status.query = zpl ? LabelPrinterLanguage::zplStatusQuery() : LabelPrinterLanguage::tsplStatusQuery();
    status.problem = zpl ? LabelPrinterLanguage::zplStatusProblem : LabelPrinterLanguage::tsplStatusProblem;
    return LabelPrinterLink::send(uri, job.title, jobBytes, status);
}

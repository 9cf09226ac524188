/*
 * Renders each label of a job at the printer's resolution into a 1-bit bitmap, turns it into ZPL
 * or TSPL commands and joins them into one byte string that LabelPrinterLink sends in one go. The
 * byte offset where each label ends goes along with it, so a failure partway through can be
 * reported as how many labels may have printed. jobBytes and delivery are reset at the start of
 * each print and filled afterwards.
 */
#include "DirectLabelOutput.h"

#include "LabelBitmap.h"
#include "LabelPrinterLanguage.h"
#include "LabelPrinterLink.h"

// A dpi of zero or below falls back to DefaultDpi; darkness is kept as given and checked only when
// printing.
DirectLabelOutput::DirectLabelOutput(LabelPrintSettings::Language language, QString uri, int dpi,
                                     int darkness, bool askStatus)
    : language(language)
    , uri(std::move(uri))
    , dpi(dpi > 0 ? dpi : DefaultDpi)
    , darkness(darkness)
    , askStatus(askStatus) {}

QString DirectLabelOutput::print(const Job& job, const DrawPage& drawPage) {
    const bool zpl = language == LabelPrintSettings::Language::Zpl;
    const int maxDarkness = LabelPrintSettings::maxDarkness(language);
    // Only the upper bound is checked here, so the constructor's default of -1 passes this test.
    if (darkness > maxDarkness)
        return QStringLiteral("плотность печати %1 вне пределов 0–%2 для %3")
            .arg(darkness)
            .arg(maxDarkness)
            .arg(zpl ? QStringLiteral("ZPL") : QStringLiteral("TSPL"));
    QString error;
    jobBytes.clear();
    delivery = {};
    QList<qsizetype> labelEnds;
    // Each label is drawn with its own index, so drawPage can vary the content per label; the
    // first drawing error ends the job before anything is sent.
    for (int i = 0; i < job.labels; ++i) {
        const LabelBitmap label = LabelBitmap::render(
            job.paperMm, dpi, [&](QPainter& painter) { return drawPage(painter, i); }, &error);
        if (!error.isEmpty())
            return error;
        jobBytes += zpl ? LabelPrinterLanguage::zplJob(label, job.copies, darkness)
                        : LabelPrinterLanguage::tsplJob(label, job.paperMm, job.copies, darkness);
        // labelEnds holds the running byte count after each label: labels of 1000 and 1200 bytes
        // give {1000, 2200}.
        labelEnds << jobBytes.size();
    }
    LabelPrinterLink::StatusQuestion status;
    // With askStatus false the question stays default-constructed and no query goes to the
    // printer.
    if (askStatus) {
        status.query = zpl ? LabelPrinterLanguage::zplStatusQuery() : LabelPrinterLanguage::tsplStatusQuery();
        status.problem =
            zpl ? LabelPrinterLanguage::zplStatusProblem : LabelPrinterLanguage::tsplStatusProblem;
    }
    const LabelPrinterLink::Outcome outcome =
        LabelPrinterLink::send(uri, job.title, jobBytes, labelEnds, status);
    delivery.tried = true;
    delivery.started = outcome.started;
    delivery.note = outcome.note;
    delivery.cupsJob = outcome.cupsJob;
    // An error after some labels went out means those may have printed: an error with 2 of 5
    // reached returns the error plus that count; otherwise the error, empty on success, is
    // returned as is.
    if (!outcome.error.isEmpty() && outcome.labelsReached > 0)
        return QStringLiteral("%1; могли напечататься %2 из %3 этикеток")
            .arg(outcome.error)
            .arg(outcome.labelsReached)
            .arg(job.labels);
    return outcome.error;
}

/*
 * Sends a label job to a CUPS queue. print looks the queue up and fixes the resolution and the
 * exact PageSize option. A queue that takes raster gets one bitmap per label plus the copy count,
 * as long as that raster comes out non-empty; otherwise the queue gets a PDF with a page per copy.
 * submitted records the outcome in delivery for the caller.
 */
#include "PrinterLabelOutput.h"

#include "CupsClient.h"
#include "LabelBitmap.h"
#include "PdfLabelOutput.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// C locale so the decimal mark is a point whatever the user's locale; trailing zeros and a bare
// point are stripped, so 60.000 gives 60 and 62.500 gives 62.5.
QByteArray millimetres(double mm) {
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    return QLocale::c().toString(mm, 'f', 3).remove(trailingZeros).toLatin1();
}

} // namespace

PrinterLabelOutput::PrinterLabelOutput(QString printerName, int dpi)
    : printerName(std::move(printerName))
    , dpi(dpi) {}

bool PrinterLabelOutput::available(const QString& name) {
    return name.isEmpty() ? !CupsClient::defaultQueueName().isEmpty()
                          : CupsClient::queueNames().contains(name);
}

QByteArray PrinterLabelOutput::pageSizeOption(const QSizeF& paperMm) {
    // CUPS passes a custom size in millimetres on unchanged; in points it rounds them to whole points.
    return "Custom." + millimetres(paperMm.width()) + 'x' + millimetres(paperMm.height()) + "mm";
}

QString PrinterLabelOutput::print(const Job& job, const DrawPage& drawPage) {
    QString error;
    delivery = {};
    const std::optional<CupsClient::Queue> queue = CupsClient::queue(printerName, &error);
    // A queue CUPS cannot provide still counts as a tried delivery.
    if (!queue) {
        delivery.tried = true;
        return error;
    }
    // An explicit dpi wins, then the queue's reported one, then 203.
    usedDpi = dpi > 0 ? dpi : queue->dpi > 0 ? queue->dpi : PdfLabelOutput::DefaultDpi;
    const CupsClient::Options options = {{"PageSize", pageSizeOption(job.paperMm)}};
    usedRaster = false;
    if (queue->takesRaster) {
        QList<LabelBitmap> labels;
        for (int i = 0; i < job.labels; ++i) {
            labels << LabelBitmap::render(
                job.paperMm, usedDpi, [&](QPainter& painter) { return drawPage(painter, i); }, &error);
            // A label that fails to draw stops the job before anything reaches CUPS.
            if (!error.isEmpty())
                return error;
        }
        const QByteArray raster = CupsClient::rasterJob(queue->name, labels, job.copies);
        if (!raster.isEmpty()) {
            usedRaster = true;
            return submitted(
                CupsClient::submit(queue->name, job.title, "application/vnd.cups-raster", raster, options),
                *queue);
        }
    }
    // Also the fallback when the raster job comes out empty on a raster queue.
    const QByteArray pdf = PdfLabelOutput::render(usedDpi, job, drawPage, &error);
    if (pdf.isEmpty())
        return error;
    return submitted(CupsClient::submit(queue->name, job.title, "application/pdf", pdf, options), *queue);
}

QString PrinterLabelOutput::submitted(const CupsClient::Submitted& job, const CupsClient::Queue& queue) {
    delivery.tried = true;
    delivery.started = job.maybeTaken;
    delivery.cupsJob = job.jobId;
    // A printer CUPS still takes jobs for while it reports a problem prints them once the problem is
    // gone: the job stands, and the operator learns why it has not come out yet.
    if (job.error.isEmpty() && !queue.problem.isEmpty())
        delivery.note = QStringLiteral("принтер «%1»: %2").arg(queue.name, queue.problem);
    return job.error;
}

#include "PrinterLabelOutput.h"

#include "CupsClient.h"
#include "LabelBitmap.h"
#include "PdfLabelOutput.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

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
    const std::optional<CupsClient::Queue> queue = CupsClient::queue(printerName, &error);
    if (!queue)
        return error;
    usedDpi = dpi > 0 ? dpi : queue->dpi > 0 ? queue->dpi : PdfLabelOutput::DefaultDpi;
    const CupsClient::Options options = {{"PageSize", pageSizeOption(job.paperMm)}};
    usedRaster = false;
    if (queue->takesRaster) {
        QList<LabelBitmap> labels;
        for (int i = 0; i < job.labels; ++i) {
            labels << LabelBitmap::render(
                job.paperMm, usedDpi, [&](QPainter& painter) { return drawPage(painter, i); }, &error);
            if (!error.isEmpty())
                return error;
        }
        const QByteArray raster = CupsClient::rasterJob(queue->name, labels, job.copies);
        if (!raster.isEmpty()) {
            usedRaster = true;
            return CupsClient::submit(queue->name, job.title, "application/vnd.cups-raster", raster, options);
        }
    }
    const QByteArray pdf = PdfLabelOutput::render(usedDpi, job, drawPage, &error);
    if (pdf.isEmpty())
        return error;
    return CupsClient::submit(queue->name, job.title, "application/pdf", pdf, options);
}

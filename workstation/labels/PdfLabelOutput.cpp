#include "PdfLabelOutput.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

// Qt writes page sizes in whole points ("/MediaBox [0 0 170.000000 113.000000]" for 60x40 mm), 0.35 mm
// off at worst. The exact size is written over it in the same number of bytes, so the file's object
// offsets stay true; a file in any other form is left as Qt wrote it.
void giveExactPageSize(QByteArray& pdf, const QSize& wholePoints, const QSizeF& paperMm) {
    const auto number = [](double value) {
        return QByteArray::number(value, 'f', 6);
    };
    const QByteArray written =
        "/MediaBox [0 0 " + number(wholePoints.width()) + ' ' + number(wholePoints.height()) + ']';
    QByteArray exact = "/MediaBox [0 0 " + number(paperMm.width() / 25.4 * 72) + ' ' +
                       number(paperMm.height() / 25.4 * 72) + ']';
    if (exact.size() > written.size())
        return;
    exact.insert(exact.indexOf(']'), QByteArray(written.size() - exact.size(), ' '));
    pdf.replace(written, exact);
}

} // namespace

PdfLabelOutput::PdfLabelOutput(QString folder, int dpi)
    : folder(std::move(folder))
    , dpi(dpi) {}

QString PdfLabelOutput::print(const Job& job, const DrawPage& drawPage) {
    delivery = {};
    QString error;
    const QByteArray bytes = render(dpi, job, drawPage, &error);
    if (bytes.isEmpty())
        return error.isEmpty() ? QStringLiteral("PDF не создаётся") : error;
    delivery.tried = true;
    if (!QDir().mkpath(folder))
        return QStringLiteral("папка «%1» недоступна для записи").arg(folder);
    const QString stem =
        QStringLiteral("%1-%2").arg(job.fileStem, now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    // Two jobs of one label within a millisecond (a reprint) are two labels: neither replaces the other.
    QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
    error = writeBytes(path, bytes);
    if (error.isEmpty())
        lastFile = path;
    delivery.confirmed = error.isEmpty();
    return error;
}

QByteArray PdfLabelOutput::render(int dpi, const Job& job, const DrawPage& drawPage, QString* error) {
    const QPageSize pageSize(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&pdfBytes);
        pdf.setResolution(dpi);
        pdf.setTitle(job.title);
        pdf.setCreator(QStringLiteral("Quorvel"));
        // The label's own size, not the nearest named sheet, and no margins: the template places everything.
        pdf.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            *error = QStringLiteral("PDF не создаётся");
            return {};
        }
        // Qt lays the page out in whole points from its top edge; once the page gets its exact height
        // below, the drawing moves up by the difference so it stays anchored at the true top edge.
        const double exactHeightPt = job.paperMm.height() / 25.4 * 72;
        const double shiftDots = (pageSize.sizePoints().height() - exactHeightPt) * dpi / 72.0;
        for (int page = 0; page < job.labels * job.copies; ++page) {
            if (page > 0)
                pdf.newPage();
            painter.save();
            painter.translate(0, shiftDots);
            const QString refused = drawPage(painter, page / job.copies);
            painter.restore();
            if (!refused.isEmpty()) {
                *error = refused;
                return {};
            }
        }
        painter.end();
    }
    QByteArray bytes = pdfBytes.data();
    giveExactPageSize(bytes, pageSize.sizePoints(), job.paperMm);
    return bytes;
}

QString PdfLabelOutput::writeFile(const QString& path, int dpi, const Job& job, const DrawPage& drawPage) {
    QString error;
    const QByteArray bytes = render(dpi, job, drawPage, &error);
    if (bytes.isEmpty())
        return error.isEmpty() ? QStringLiteral("файл «%1» не создаётся").arg(path) : error;
    return writeBytes(path, bytes);
}

QString PdfLabelOutput::writeBytes(const QString& path, const QByteArray& bytes) {
    // Unbuffered: a buffered QSaveFile reports a full disk nowhere and commits the short file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.flush() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return QStringLiteral("файл «%1» не создаётся: %2").arg(path, why);
    }
    return {};
}

/*
 * Turns a label job into PDF bytes and puts them in a file. print renders the whole job first,
 * then picks a free timestamped name in the folder and writes it. It records in delivery whether
 * the write was tried and confirmed, and on success keeps the path for lastDestination. writeFile
 * skips the naming and writes to one given path; both share render and writeBytes.
 */
#include "PdfLabelOutput.h"

#include "LabelPdfWriter.h"
#include "data/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

PdfLabelOutput::PdfLabelOutput(QString folder, int dpi)
    : folder(std::move(folder))
    , dpi(dpi) {}

QString PdfLabelOutput::print(const Job& job, const DrawPage& drawPage) {
    // Cleared first so a job that fails before writing reports nothing tried; tried is set only
    // once bytes exist.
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
    // Numbering starts at 2: when stem.pdf is taken, stem-2.pdf, then stem-3.pdf and so on are
    // tried until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
    error = writeBytes(path, bytes);
    if (error.isEmpty())
        lastFile = path;
    delivery.confirmed = error.isEmpty();
    return error;
}

QByteArray PdfLabelOutput::render(int dpi, const Job& job, const DrawPage& drawPage, QString* error) {
    // The label's own size, not the nearest named sheet, and no margins: the template places everything.
    LabelPdfWriter pdf(job.paperMm, dpi);
    // Copies of one label are consecutive pages: with 2 labels and 3 copies, pages 0 to 5 draw
    // labels 0, 0, 0, 1, 1, 1.
    for (int page = 0; page < job.labels * job.copies; ++page) {
        QPainter painter;
        if (!painter.begin(&pdf.newPage())) {
            *error = QStringLiteral("PDF не создаётся");
            return {};
        }
        const QString refused = drawPage(painter, page / job.copies);
        painter.end();
        if (!refused.isEmpty()) {
            *error = refused;
            return {};
        }
    }
    return pdf.finish(job.title, QStringLiteral("Quorvel"));
}

QString PdfLabelOutput::writeFile(const QString& path, int dpi, const Job& job, const DrawPage& drawPage) {
    QString error;
    const QByteArray bytes = render(dpi, job, drawPage, &error);
    if (bytes.isEmpty())
        return error.isEmpty() ? QStringLiteral("файл «%1» не создаётся").arg(path) : error;
    return writeBytes(path, bytes);
}

QString PdfLabelOutput::writeBytes(const QString& path, const QByteArray& bytes) {
    const QString why = replaceFile(path, bytes);
    return why.isEmpty() ? QString() : QStringLiteral("файл «%1» не создаётся: %2").arg(path, why);
}

#include "PdfLabelOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

PdfLabelOutput::PdfLabelOutput(QString folder, int dpi)
    : folder(std::move(folder))
    , dpi(dpi) {}

QString PdfLabelOutput::print(const Job& job, const std::function<void(QPainter&)>& drawPage) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("папка «%1» недоступна для записи").arg(folder);
    const QString name =
        QStringLiteral("%1-%2.pdf").arg(job.fileStem, now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    const QString path = QDir(folder).filePath(name);
    const QString error = writeFile(path, dpi, job, drawPage);
    if (error.isEmpty())
        lastFile = path;
    return error;
}

QString PdfLabelOutput::writeFile(const QString& path, int dpi, const Job& job,
                                  const std::function<void(QPainter&)>& drawPage) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("файл «%1» не создаётся: %2").arg(path, file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(dpi);
        pdf.setTitle(job.title);
        pdf.setCreator(QStringLiteral("Quorvel"));
        // The exact label size, not the nearest named sheet, and no margins: the template places everything.
        pdf.setPageLayout(
            QPageLayout(QPageSize(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&pdf))
            return QStringLiteral("файл «%1» не создаётся").arg(path);
        for (int copy = 0; copy < job.copies; ++copy) {
            if (copy > 0)
                pdf.newPage();
            painter.save();
            drawPage(painter);
            painter.restore();
        }
        painter.end();
    }
    if (!file.commit())
        return QStringLiteral("файл «%1» не записан: %2").arg(path, file.errorString());
    return {};
}

#include "PrinterLabelOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

PrinterLabelOutput::PrinterLabelOutput(QString printerName)
    : printerName(std::move(printerName)) {}

bool PrinterLabelOutput::available(const QString& printerName) {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return printerName.isEmpty() ? !names.isEmpty() : names.contains(printerName);
}

QString PrinterLabelOutput::print(const Job& job, const std::function<void(QPainter&)>& drawPage) {
    // Qt quietly turns an unknown printer into a PDF file without a name; a label must not vanish so.
    const QString name = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
        return name.isEmpty() ? QStringLiteral("принтер не найден")
                              : QStringLiteral("принтер «%1» не найден").arg(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat)
        return QStringLiteral("принтер «%1» недоступен").arg(name);
    printer.setDocName(job.title);
    printer.setFullPage(true);
    if (!printer.setPageLayout(
            QPageLayout(QPageSize(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF())))
        return QStringLiteral("принтер «%1» не принимает размер %2×%3 мм")
            .arg(printer.printerName())
            .arg(job.paperMm.width())
            .arg(job.paperMm.height());
    // The driver makes the copies when it can; otherwise every copy is a page of its own.
    const bool driverCopies = printer.supportsMultipleCopies();
    printer.setCopyCount(driverCopies ? job.copies : 1);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("принтер «%1» отклонил задание").arg(printer.printerName());
    const int pages = driverCopies ? 1 : job.copies;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return QStringLiteral("принтер «%1» прервал задание").arg(printer.printerName());
        }
        painter.save();
        drawPage(painter);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("принтер «%1» отклонил задание").arg(printer.printerName());
    return {};
}

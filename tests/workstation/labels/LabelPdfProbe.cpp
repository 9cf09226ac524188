/*
 * Inspects PDFs by running the command-line tools pdftotext, pdfinfo, pdftoppm and zbarimg and
 * reading their standard output.
 */
#include "LabelPdfProbe.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Waits up to 60 s and reads only standard output, so a tool that is missing or fails yields an
// empty string, which callers turn into empty text, no barcodes or zero.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString& pdf) {
    return run(QStringLiteral("pdfinfo"), {pdf});
}

} // namespace

QString LabelPdfProbe::text(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QStringList LabelPdfProbe::barcodes(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("page"))});
    QStringList found;
    // pdftoppm numbers the page files after the "page" prefix, and sorting by name keeps them in
    // order; each non-empty zbarimg line is one decoded symbol.
    for (const QString& page : QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        found += run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(page)})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return found;
}

QImage LabelPdfProbe::firstPage(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    // -singlefile writes page.png with no page number, so the path is known in advance.
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

int LabelPdfProbe::pages(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // With no match the capture is empty and toInt gives 0.
    return pages.match(pdfInfo(pdf)).captured(1).toInt();
}

QSizeF LabelPdfProbe::pageSizeMm(const QString& pdf) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(pdfInfo(pdf));
    // 72 points per inch and 25.4 mm per inch; for example, 170.08 pts gives 60 mm.
    const double mmPerPoint = 25.4 / 72;
    return {m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint};
}

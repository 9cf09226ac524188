// Times the item label as the workstation prints it, from the press to the label's bytes handed over:
// first the PDF bytes alone, by the program's own writer beside Qt's QPdfWriter for the same page; then
// into a PDF folder, in ZPL and TSPL to a printer on a loopback port (status asked, graphic sent), and,
// given a CUPS queue as the argument, through CUPS. For each: the first label after start (template
// read, fonts found, printer asked) and the median, 90th percentile and worst of 500 labels with
// different values. Then what the operator's thread now spends on a label, which is all it spends: the
// label's values taken (LabelReport) and its job written to the label queue (held inside the item's
// transaction, released after it), the rows above happening on the queue's own thread.
// `build/bench/bench_labels [CUPS_QUEUE]`.
#include "FakeLabelPrinter.h"
#include "labels/DirectLabelOutput.h"
#include "labels/Fr3Reader.h"
#include "labels/LabelQueue.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelReport.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"
#include "labels/PrinterLabelOutput.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString ean13(qint64 twelveDigits) {
    const QString digits = QStringLiteral("%1").arg(twelveDigits, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

void fillItem(ItemPrintFields& item, int n) {
    const double kg = 0.2 + (n % 997) / 1000.0;
    const double price = 100 + n % 450;
    item.sPrintName = QStringLiteral("Сыр Российский весовой, партия %1").arg(n);
    item.sPrintWeight = QString::number(kg, 'f', 3);
    item.sPrintPrice = QString::number(price, 'f', 2);
    item.sPrintCost = QString::number(kg * price, 'f', 2);
    item.sPrintDate = QStringLiteral("%1.12.2026").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    item.sPrintExpire = QStringLiteral("%1.01.2027").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    item.sPrintMemo1 = QStringLiteral("Хранить при +2…+6 °C, смена %1").arg(n % 3 + 1);
    item.sPrintBarCode = ean13(230000000000LL + n * 7919LL % 100000000LL);
}

// The label's PDF bytes, made and dropped: the writer alone, without the file.
class PdfBytes : public LabelOutput {
public:
    explicit PdfBytes(int dpi)
        : dpi(dpi) {}
    QString print(const Job& job, const DrawPage& drawPage) override {
        QString error;
        return PdfLabelOutput::render(dpi, job, drawPage, &error).isEmpty() ? error : QString();
    }

private:
    int dpi;
};

// The same page through Qt's own PDF writer, which builds and embeds a subset of every font in each file.
class QtPdfBytes : public LabelOutput {
public:
    explicit QtPdfBytes(int dpi)
        : dpi(dpi) {}
    QString print(const Job& job, const DrawPage& drawPage) override {
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&bytes);
        pdf.setResolution(dpi);
        pdf.setPageLayout(
            QPageLayout(QPageSize(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        return drawPage(painter, 0);
    }

private:
    int dpi;
};

// The median, 99th percentile and worst of the times, with the first apart.
struct Times {
    double first = 0;
    double median = 0;
    double p90 = 0;
    double p99 = 0;
    double worst = 0;
};

Times printRow(const char* name, double firstMs, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const Times t{firstMs, times[times.size() / 2], times[times.size() * 9 / 10],
                  times[times.size() * 99 / 100], times.back()};
    std::printf("%-28s %10.2f %10.2f %10.2f %10.2f %10.2f\n", name, t.first, t.median, t.p90, t.p99, t.worst);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "bench_labels [CUPS_QUEUE]: the shipped item label from the press to its bytes handed over "
            "(PDF file; ZPL and TSPL to a loopback printer; the CUPS queue when named)\n");
        return 0;
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString templatePath = QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3");
    ItemPrintFields item;
    ContainerPrintFields box;
    const LabelVariables variables(item, box);
    const auto lookup = [&](const QString& name) {
        return variables.value(name);
    };

    FakeLabelPrinter printer;
    const QString socket = QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port());
    PdfLabelOutput pdf203(dir.filePath(QStringLiteral("203")), 203);
    PdfLabelOutput pdf300(dir.filePath(QStringLiteral("300")), 300);
    DirectLabelOutput zpl(LabelPrintSettings::Language::Zpl, socket, 203);
    DirectLabelOutput tspl(LabelPrintSettings::Language::Tspl, socket, 203);
    const QString queue = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    PrinterLabelOutput cups(queue);
    struct Run {
        const char* name;
        LabelOutput* output;
    };
    PdfBytes ownBytes(203);
    QtPdfBytes qtBytes(203);
    QList<Run> runs = {{"PDF bytes, QPdfWriter, 203", &qtBytes}, {"PDF bytes, own writer, 203", &ownBytes},
                       {"PDF file, 203 dpi", &pdf203},           {"PDF file, 300 dpi", &pdf300},
                       {"ZPL to a socket, 203 dpi", &zpl},       {"TSPL to a socket, 203 dpi", &tspl}};
    if (!queue.isEmpty())
        runs.append({"CUPS queue (argument)", &cups});
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());
    std::printf("%-28s %10s %10s %10s %10s %10s\n", "press to label bytes", "first ms", "median ms", "p90 ms",
                "p99 ms", "worst ms");
    std::vector<Times> measured;
    for (const Run& run : runs) {
        LabelOutput::Job job;
        job.fileStem = QStringLiteral("item");

        const Clock::time_point first = Clock::now();
        const auto report = Fr3Reader::readFile(templatePath);
        if (!report)
            return 1;
        LabelRenderer renderer(*report);
        fillItem(item, 0);
        renderer.setBarcodeText(QStringLiteral("BarCode1"), item.sPrintBarCode);
        job.paperMm = renderer.paperSizeMm();
        if (const QString error = renderer.print(*run.output, job, lookup); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        const double firstMs = msSince(first);

        std::vector<double> times;
        for (int n = 1; n <= 500; ++n) {
            fillItem(item, n);
            const Clock::time_point start = Clock::now();
            renderer.setBarcodeText(QStringLiteral("BarCode1"), item.sPrintBarCode);
            const QString error = renderer.print(*run.output, job, lookup);
            times.push_back(msSince(start));
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s\n", error.toUtf8().constData());
                return 1;
            }
        }
        measured.push_back(printRow(run.name, firstMs, times));
    }
    std::printf("own writer / QPdfWriter, the same label's bytes: median %.2f, p99 %.2f\n",
                measured[1].median / measured[0].median, measured[1].p99 / measured[0].p99);

    // Where the time goes: filling the values (barcode encoded) and drawing the page into a 203-dpi
    // image, without any PDF.
    const auto report = Fr3Reader::readFile(templatePath);
    LabelRenderer renderer(*report);
    QImage page(480, 320, QImage::Format_RGB32);
    page.setDotsPerMeterX(7992);
    page.setDotsPerMeterY(7992);
    std::vector<double> fillTimes, drawTimes;
    for (int n = 1; n <= 500; ++n) {
        fillItem(item, n);
        Clock::time_point start = Clock::now();
        renderer.setBarcodeText(QStringLiteral("BarCode1"), item.sPrintBarCode);
        const auto values = renderer.fill(lookup);
        fillTimes.push_back(msSince(start));
        start = Clock::now();
        page.fill(Qt::white);
        QPainter painter(&page);
        renderer.draw(painter, *values);
        painter.end();
        drawTimes.push_back(msSince(start));
    }
    printRow("  of which: fill values", 0, fillTimes);
    printRow("  of which: draw at 203 dpi", 0, drawTimes);

    LabelQueue labelQueue;
    if (const QString error = labelQueue.open(dir.filePath(QStringLiteral("labelqueue.sl3")));
        !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    LabelReport labels;
    LabelReport::Target target;
    target.formatsDir = QStringLiteral(QUORVEL_FORMATS_DIR);
    item.sPrintEtiketka = QStringLiteral("good-format-60x40.fr3");
    std::vector<double> queueTimes;
    double firstQueued = 0;
    for (int n = 0; n <= 500; ++n) {
        fillItem(item, n);
        item.sPrintAutoNum = QString::number(n + 1);
        const Clock::time_point start = Clock::now();
        std::optional<LabelJob> job = labels.itemJob(item, 1, target);
        job->state = LabelJob::State::Held;
        labelQueue.release(labelQueue.add(*job), true);
        (n == 0 ? firstQueued : queueTimes.emplace_back()) = msSince(start);
    }
    printRow("label queued (window's share)", firstQueued, queueTimes);
    return 0;
}

// Labels printed as a packing table's printers receive them: through a CUPS scheduler of the test's
// own to a ZPL label printer (its device a socket the test listens on) and to a PDF queue, and in the
// printers' own languages straight to a loopback port. The dots are read back and scanned.
#include "FakeLabelPrinter.h"
#include "LabelPdfProbe.h"
#include "PrivateCups.h"
#include "QStringPrinter.h"

#include "labels/CupsClient.h"
#include "labels/DirectLabelOutput.h"
#include "labels/Fr3Reader.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelVariables.h"
#include "labels/PrinterLabelOutput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every label in this file carries this 13-digit code, and every scan must read it back exactly.
const QString ItemCode = QStringLiteral("2300042005123");

// The runs of black and white dots along one row, from its first black dot to its last.
QList<int> runsAlong(const LabelBitmap& label, int y) {
    // Both ends are found by scanning inward. On a row with no black dot, `first` reaches the
    // width and no run is recorded, so the result is empty.
    QList<int> runs;
    int first = 0, last = label.width - 1;
    while (first < label.width && !label.black(first, y))
        ++first;
    while (last > first && !label.black(last, y))
        --last;
    // Each run lasts while the colour matches the dot at `x`. For example, black at 2–4, white at
    // 5 and black at 6 give first=2, last=6 and runs {3, 1, 1}.
    for (int x = first; x <= last;) {
        int end = x;
        while (end <= last && label.black(end, y) == label.black(x, y))
            ++end;
        runs << end - x;
        x = end;
    }
    return runs;
}

// The bars of an EAN-13: the 59 runs (30 bars) that most rows repeat, as bars go straight down.
QList<int> barRuns(const LabelBitmap& label) {
    // Only rows with exactly 59 runs count, that is, 30 bars and the 29 gaps between them; rows
    // through digits or text fall out. Each distinct run list is counted, and the most frequent
    // one wins. If no row qualifies, the result is empty.
    QMap<QList<int>, int> rows;
    for (int y = 0; y < label.height; ++y)
        if (const QList<int> runs = runsAlong(label, y); runs.size() == 59)
            ++rows[runs];
    QList<int> best;
    int most = 0;
    // The strict comparison keeps the first key in map order when two run lists tie.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// An EAN-13 drawn on whole dots: 59 runs, each a whole number of `moduleDots`, 95 modules in all.
void expectEan13OnWholeDots(const LabelBitmap& label, int moduleDots) {
    // EAN-13 spans 3 + 42 + 5 + 42 + 3 = 95 modules. At 3 dots per module that is 285 dots, from
    // the first bar to the last.
    const QList<int> runs = barRuns(label);
    // The runs begin at the first black dot, so the quiet zones are not counted. A failed ASSERT
    // returns only from this helper.
    ASSERT_EQ(runs.size(), 59) << "runs: " << runs.size();
    int modules = 0;
    for (const int run : runs) {
        EXPECT_EQ(run % moduleDots, 0) << "a run of " << run << " dots";
        modules += run / moduleDots;
    }
    EXPECT_EQ(modules, 95);
}

// The bitmap is saved as a PNG in a folder removed on return. zbarimg reads it, and the trimmed
// output, "EAN-13:" followed by the digits, is returned. The wait is capped at 30 s.
QString scan(const LabelBitmap& label) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("label.png"));
    label.toImage().save(png);
    QProcess zbarimg;
    zbarimg.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    zbarimg.waitForFinished(30000);
    return QString::fromUtf8(zbarimg.readAllStandardOutput()).trimmed();
}

// `item` and `box` are declared before `variables`, so they exist when it is built. The
// constructor fills `item` afterwards, and the values are looked up through `variables` only at
// print time.
struct ItemLabel {
    ItemPrintFields item;
    ContainerPrintFields box;
    LabelVariables variables{item, box};
    // The renderer can be built only after the template is read in the constructor body, hence the
    // optional.
    std::optional<LabelRenderer> renderer;

    ItemLabel() {
        item.sPrintName = QStringLiteral("Сыр Российский");
        item.sPrintWeight = QStringLiteral("0.512");
        item.sPrintPrice = QStringLiteral("125.00");
        item.sPrintCost = QStringLiteral("64.00");
        const auto report = Fr3Reader::readFile(QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3"));
        renderer.emplace(*report);
        renderer->setBarcodeText(QStringLiteral("BarCode1"), ItemCode);
    }

    // The job takes the template's paper size, the copy count and a title. The renderer looks up
    // each field by name through `variables`. Tests compare the result with an empty string for
    // success and with the refusal text otherwise.
    QString print(LabelOutput& output, int copies = 1, QStringList* warnings = nullptr) {
        LabelOutput::Job job;
        job.paperMm = renderer->paperSizeMm();
        job.copies = copies;
        job.title = QStringLiteral("good-format-60x40.fr3");
        return renderer->print(
            output, job, [this](const QString& name) { return variables.value(name); }, {}, warnings);
    }
};

// A PDF printer: CUPS hands the job, as its filters made it, to a file.
const QByteArray PdfPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LABELPDF.PPD"
*Manufacturer: "Test"
*Product: "(Label PDF)"
*ModelName: "Label PDF file"
*ShortNickName: "Label PDF file"
*NickName: "Label PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
*VariablePaperSize: True
*MaxMediaWidth: "1000"
*MaxMediaHeight: "3000"
*HWMargins: 0 0 0 0
*CustomPageSize True: ""
*ParamCustomPageSize Width: 1 points 36 1000
*ParamCustomPageSize Height: 2 points 36 3000
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*OpenUI *Resolution: PickOne
*DefaultResolution: 300dpi
*Resolution 300dpi: ""
*CloseUI: *Resolution
)ppd";

// One private scheduler and one fake ZPL printer serve the whole suite. The suite adds two queues:
// labelpdf, which writes through the PPD above to out/label.pdf, and zpl-label, which uses the
// sample Zebra driver and sends to the fake printer's socket.
class CupsPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups = std::make_unique<PrivateCups>();
        zplPrinter = std::make_unique<FakeLabelPrinter>();
        // If the scheduler failed to start, no queue is added. SetUp then reports `cups->error()`
        // for every test.
        if (!cups->error().isEmpty())
            return;
        // The PPD must exist in the scheduler's folder before the queue that names it by path is
        // added.
        QFile ppd(cups->path(QStringLiteral("label-pdf.ppd")));
        ppd.open(QIODevice::WriteOnly);
        ppd.write(PdfPrinterPpd);
        ppd.close();
        setupError = cups->addQueue({QStringLiteral("-p"), QStringLiteral("labelpdf"), QStringLiteral("-E"),
                                     QStringLiteral("-v"),
                                     QStringLiteral("file://") + cups->path(QStringLiteral("out/label.pdf")),
                                     QStringLiteral("-P"), ppd.fileName()});
        // Both results are concatenated, so an empty `setupError` means both queues were added.
        setupError += cups->addQueue({QStringLiteral("-p"), QStringLiteral("zpl-label"), QStringLiteral("-E"),
                                      QStringLiteral("-v"),
                                      QStringLiteral("socket://127.0.0.1:%1").arg(zplPrinter->port()),
                                      QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/zebra.ppd")});
        // PrinterLabelOutput then looks up and submits to this private scheduler.
        // TearDownTestSuite resets the client before destroying the scheduler.
        CupsClient::useServer(cups->server());
    }
    static void TearDownTestSuite() {
        CupsClient::useServer(QString());
        zplPrinter.reset();
        cups.reset();
    }
    // A setup failure is recorded rather than asserted in the static hook. It surfaces here, as a
    // failure of each test with its reason.
    void SetUp() override {
        ASSERT_TRUE(cups->error().isEmpty()) << cups->error().toStdString();
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
    }

    static std::unique_ptr<PrivateCups> cups;
    static std::unique_ptr<FakeLabelPrinter> zplPrinter;
    static QString setupError;
};

std::unique_ptr<PrivateCups> CupsPrinting::cups;
std::unique_ptr<FakeLabelPrinter> CupsPrinting::zplPrinter;
QString CupsPrinting::setupError;

} // namespace

TEST_F(CupsPrinting, ALabelPrinterQueueGetsTheLabelOnItsOwn203DotsWithBarsOfWholeDots) {
    ItemLabel label;
    PrinterLabelOutput output(QStringLiteral("zpl-label"));
    // Two copies are requested, yet one job is expected: the ^PQ2 in the stream has the printer
    // make the second copy.
    ASSERT_EQ(label.print(output, 2), QString());
    EXPECT_EQ(output.lastDpi(), 203);
    EXPECT_TRUE(output.lastWasRaster());

    const QList<QByteArray> jobs = zplPrinter->jobs();
    ASSERT_EQ(jobs.size(), 1) << cups->log().right(3000).toStdString();
    const QByteArray& zpl = jobs[0];
    // 60 / 25.4 × 203 = 479.5, which rounds to 480 dots.
    EXPECT_TRUE(zpl.contains("^PW480")) << zpl.right(300).toStdString(); // 60 mm at 203 dpi
    EXPECT_TRUE(zpl.contains("^PQ2"));                                   // the printer makes the copies
    // The job's graphics are read back as bitmaps at 203 dpi. Exactly one must cover the whole
    // 480×320-dot label with bars of whole 3-dot modules.
    const QList<LabelBitmap> graphics = zplGraphics(zpl, 203);
    ASSERT_EQ(graphics.size(), 1);
    EXPECT_EQ(graphics[0].width, 480);
    EXPECT_EQ(graphics[0].height, 320); // 40 mm
    expectEan13OnWholeDots(graphics[0], 3);
    EXPECT_EQ(scan(graphics[0]), QStringLiteral("EAN-13:") + ItemCode);
}

TEST_F(CupsPrinting, APdfQueueWritesTheLabelAtItsExactSize) {
    ItemLabel label;
    PrinterLabelOutput output(QStringLiteral("labelpdf"));
    ASSERT_EQ(label.print(output), QString());
    // 300 dpi matches the PPD's default resolution. The queue takes PDF, so no raster is sent.
    EXPECT_EQ(output.lastDpi(), 300);
    EXPECT_FALSE(output.lastWasRaster());
    const QString pdf = cups->path(QStringLiteral("out/label.pdf"));
    QElapsedTimer clock;
    clock.start();
    // The scheduler writes the file on its own time, so the test polls every 100 ms for up to 20 s
    // until a page appears.
    while (LabelPdfProbe::pages(pdf) < 1 && clock.elapsed() < 20000)
        QThread::msleep(100);
    const QSizeF paper = LabelPdfProbe::pageSizeMm(pdf);
    EXPECT_NEAR(paper.width(), 60, 0.001) << cups->log().right(3000).toStdString();
    EXPECT_NEAR(paper.height(), 40, 0.001);
    EXPECT_EQ(LabelPdfProbe::barcodes(pdf, 300), QStringList{QStringLiteral("EAN-13:") + ItemCode});
}

TEST_F(CupsPrinting, LabelRenderPrintsThroughTheSamePath) {
    // The suite's printer already holds jobs from earlier tests. Counting them first makes the
    // tool's job the one after them.
    const qsizetype before = zplPrinter->jobs(0, 0).size();
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CUPS_SERVER points the separate tool at the private scheduler, just as `useServer` does
    // inside this process.
    environment.insert(QStringLiteral("CUPS_SERVER"), cups->server());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(LABEL_RENDER_TOOL),
               {QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3"), QStringLiteral("--printer"),
                QStringLiteral("zpl-label"), QStringLiteral("--barcode"), ItemCode});
    // The wait is capped at 60 s. A non-zero exit shows the tool's stderr.
    tool.waitForFinished(60000);
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QList<QByteArray> jobs = zplPrinter->jobs(int(before) + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    const QList<LabelBitmap> graphics = zplGraphics(jobs.back(), 203);
    ASSERT_EQ(graphics.size(), 1);
    EXPECT_EQ(scan(graphics[0]), QStringLiteral("EAN-13:") + ItemCode);
}

TEST_F(CupsPrinting, AnUnknownQueueIsNamed) {
    ItemLabel label;
    PrinterLabelOutput output(QStringLiteral("nosuch"));
    // The refusal names the queue that was asked for.
    EXPECT_EQ(label.print(output), QStringLiteral("принтер «nosuch» не найден"));
}

// Here no scheduler is involved: DirectLabelOutput writes the printer language to the fake
// printer's TCP port. A darkness of −1 means no darkness command is sent, which the check at 453
// requires. At 300 dpi, 60 mm is 708.7 dots, rounded to 709; 40 mm is 472; a module is 5 dots.
TEST(DirectPrinting, ZplAndTsplReachTheSocketAsOneGraphicOfTheLabelsSizeWithWholeDotBars) {
    const struct {
        const char* name;
        LabelPrintSettings::Language language;
        int dpi;
        int darkness;
        QSize dots;
        int moduleDots;
        QList<QByteArray> lines;
    } cases[] = {
        {"zpl 203",
         LabelPrintSettings::Language::Zpl,
         203,
         15,
         {480, 320},
         3,
         {"~SD15", "^PW480", "^LL320", "^PQ3"}},
        {"tspl 203",
         LabelPrintSettings::Language::Tspl,
         203,
         -1,
         {480, 320},
         3,
         {"SIZE 60 mm,40 mm", "PRINT 1,3"}},
        {"tspl 300", LabelPrintSettings::Language::Tspl, 300, 8, {709, 472}, 5, {"DENSITY 8", "PRINT 1,3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own printer, so its job list holds only that case's job.
        FakeLabelPrinter printer;
        ItemLabel label;
        DirectLabelOutput output(c.language, QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()), c.dpi,
                                 c.darkness);
        ASSERT_EQ(label.print(output, 3), QString());
        const QList<QByteArray> jobs = printer.jobs();
        ASSERT_EQ(jobs.size(), 1);
        for (const QByteArray& line : c.lines)
            EXPECT_TRUE(jobs[0].contains(line)) << line.toStdString();
        const bool zpl = c.language == LabelPrintSettings::Language::Zpl;
        EXPECT_EQ(jobs[0].contains("DENSITY") || jobs[0].contains("~SD"), c.darkness >= 0);
        const QList<LabelBitmap> graphics = zpl ? zplGraphics(jobs[0], c.dpi) : tsplBitmaps(jobs[0], c.dpi);
        ASSERT_EQ(graphics.size(), 1);
        // The graphic is whole bytes wide; the label's own dots are its first columns.
        EXPECT_EQ(graphics[0].width, (c.dots.width() + 7) / 8 * 8);
        EXPECT_EQ(graphics[0].height, c.dots.height());
        expectEan13OnWholeDots(graphics[0], c.moduleDots);
        EXPECT_EQ(scan(graphics[0]), QStringLiteral("EAN-13:") + ItemCode);
    }
}

TEST(DirectPrinting, APrinterThatIsOffOrOutOfPaperIsNamedAndGetsNoLabel) {
    FakeLabelPrinter paperOut(FakeLabelPrinter::Answer::PaperOut);
    // The port comes from a printer destroyed at the end of the block, so nothing listens on it
    // any more.
    int closedPort = 0;
    {
        FakeLabelPrinter gone;
        closedPort = gone.port();
    }
    const struct {
        const char* name;
        LabelPrintSettings::Language language;
        int port;
        int darkness;
        const char* reason;
    } cases[] = {
        {"nobody listens", LabelPrintSettings::Language::Zpl, closedPort, -1, "недоступен"},
        {"zpl out of paper", LabelPrintSettings::Language::Zpl, paperOut.port(), -1, "нет бумаги"},
        {"tspl out of paper", LabelPrintSettings::Language::Tspl, paperOut.port(), -1, "нет бумаги"},
        {"darkness beyond tspl", LabelPrintSettings::Language::Tspl, paperOut.port(), 16,
         "вне пределов 0–15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemLabel label;
        DirectLabelOutput output(c.language, QStringLiteral("tcp://127.0.0.1:%1").arg(c.port), 203,
                                 c.darkness);
        const QString error = label.print(output);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    // Only the status questions reached the printer: no label waits in it.
    for (const QByteArray& job : paperOut.jobs(1, 0))
        EXPECT_FALSE(job.contains("^GFA") || job.contains("BITMAP")) << job.left(40).toStdString();
}

/*
 * Drives LabelReport's PrintEtiketka and PrintSummEtiketka against a test packing database,
 * checking the Outcome each returns together with what reached the output. That output is either
 * PDFs written by PdfLabelOutput into a Labels folder, or jobs and 203-dpi page images captured by
 * FakePrinter. The fixture copies shipped templates into a Formats folder and points Target at
 * both. Tests store a template name on a good through setTemplate, pack an item, then print it by
 * id. The tests check silence for items without a label, one-line status text on failure, template
 * reuse and reloading, calibration offsets and unique PDF names.
 */
#include "LabelPdfProbe.h"
#include "PackingDbTest.h"
#include "QStringPrinter.h"

#include "labels/LabelReport.h"
#include "labels/PdfLabelOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// A printer that is no printer: it records each job and draws every page into an image at 203 dpi, as
// the real one would receive it, or refuses the job when told to.
class FakePrinter : public LabelOutput {
public:
    // Every accepted job in arrival order; a refused job is never added.
    QList<Job> jobs;
    // One image per printed copy across all jobs, so pages.last() is the newest copy.
    QList<QImage> pages;
    // When non-empty, print returns this text at once as the refusal, before recording or drawing
    // anything.
    QString refusal;

    // Draws each copy separately by calling drawPage with a fresh painter for page 0. A non-empty
    // string from drawPage ends the job with that text, keeping the recorded job and any copies
    // already drawn.
    QString print(const Job& job, const DrawPage& drawPage) override {
        if (!refusal.isEmpty())
            return refusal;
        jobs << job;
        // 203 dots per inch over 25.4 mm per inch is about 7.99 dots per mm, so with the +0.5
        // rounding 60x40 mm becomes a 480x320 image.
        const double dotsPerMm = 203 / 25.4;
        for (int copy = 0; copy < job.copies; ++copy) {
            QImage page(int(job.paperMm.width() * dotsPerMm + 0.5),
                        int(job.paperMm.height() * dotsPerMm + 0.5), QImage::Format_RGB32);
            // 203 / 0.0254 is about 7992 dots per metre, stored so the image's resolution matches
            // the 203 dpi it was drawn at.
            page.setDotsPerMeterX(int(203 / 0.0254 + 0.5));
            page.setDotsPerMeterY(int(203 / 0.0254 + 0.5));
            // Filled white so firstBlackColumn finds only what drawPage painted.
            page.fill(Qt::white);
            QPainter painter(&page);
            const QString refused = drawPage(painter, 0);
            painter.end();
            if (!refused.isEmpty())
                return refused;
            pages << page;
        }
        return {};
    }
};

// Scans one row left to right for the first pure black pixel, returning its x, or -1 when the row
// has none; grey pixels do not count.
int firstBlackColumn(const QImage& page, int row) {
    for (int x = 0; x < page.width(); ++x)
        if (page.pixel(x, row) == qRgb(0, 0, 0))
            return x;
    return -1;
}

class LabelReportTest : public PackingDbTest {
protected:
    // Both folders sit under the fixture's dir, so each test starts with its own.
    QString formats = dir.filePath(QStringLiteral("Formats"));
    QString pdfFolder = dir.filePath(QStringLiteral("Labels"));
    LabelReport report;
    // Writes PDFs into pdfFolder; tests may swap target.output for a FakePrinter or another
    // PdfLabelOutput.
    PdfLabelOutput pdf{pdfFolder};
    LabelReport::Target target;

    void SetUp() override {
        PackingDbTest::SetUp();
        QDir().mkpath(formats);
        copyTemplate("good-format-60x40.fr3", QStringLiteral("good.fr3"));
        copyTemplate("box-format-60x40.fr3", QStringLiteral("box-format-60x40.fr3"));
        // Target holds a pointer to pdf, a member that lives as long as the test.
        target.output = &pdf;
        target.formatsDir = formats;
    }

    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first. A
    // failed ASSERT returns only from this helper, not from the test.
    void copyTemplate(const char* shipped, const QString& as) {
        QFile::remove(QDir(formats).filePath(as));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_FORMATS_DIR "/") + QLatin1String(shipped),
                                QDir(formats).filePath(as)));
    }

    // Stores the template name in fEtiketka of the good's row and returns the id unchanged, so the
    // call can wrap addGood.
    QString setTemplate(const QString& goodId, const QString& name) {
        raw.exec(QStringLiteral("UPDATE tblGoodName SET fEtiketka = ? WHERE fId = ?"),
                 {name, goodId.toLongLong()});
        return goodId;
    }

    // Sorted by name so that files[0] and files.last() are repeatable.
    QStringList writtenPdfs() {
        return QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
};

} // namespace

TEST_F(LabelReportTest, ItemLabelPrintsTheStoredValuesAndCodeInTheAskedCopies) {
    const QString good =
        addGood(QStringLiteral("Сыр Российский"), QStringLiteral("42"), QStringLiteral("12"));
    // Packs the good with weight 0.512, price 12 and a barcode; the expected text below shows
    // these values as the label formats them.
    const qint64 id = pack(0, good, QStringLiteral("0.512"), QStringLiteral("0"), QStringLiteral("12"),
                           QString(), QStringLiteral("2300042005123"));
    int progressShown = 0;
    // Counts calls to onPrinting: two copies still call it once.
    target.onPrinting = [&] {
        ++progressShown;
    };

    const LabelReport::Outcome outcome = report.PrintEtiketka(bd, QString::number(id), 2, target);
    EXPECT_TRUE(outcome.printed);
    EXPECT_EQ(outcome.status, QString());
    EXPECT_EQ(progressShown, 1);
    // After printing, report.item holds the printed item's fields, with sPrintNumer0 set to its
    // id.
    EXPECT_EQ(report.item.sPrintNumer0, QString::number(id));
    const QStringList files = writtenPdfs();
    ASSERT_EQ(files.size(), 1);
    // Names are item-<id> followed by groups of 8, 6 and 3 digits separated by dashes, then .pdf.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^item-%1-\\d{8}-\\d{6}-\\d{3}\\.pdf$").arg(id))
                    .match(files[0])
                    .hasMatch())
        << files[0].toStdString();
    const QString path = QDir(pdfFolder).filePath(files[0]);
    EXPECT_EQ(LabelPdfProbe::pages(path), 2);
    const QString text = LabelPdfProbe::text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Сыр Российский")));
    // The shipped label shows money with two decimals and weights with three, whatever was stored.
    EXPECT_TRUE(text.contains(QStringLiteral("Цена: 12.00 руб./кг"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0.512")));
    // One barcode per copy, both carrying the stored code.
    EXPECT_EQ(LabelPdfProbe::barcodes(path, 203),
              QStringList({QStringLiteral("EAN-13:2300042005123"), QStringLiteral("EAN-13:2300042005123")}));
}

// Neither an unknown id nor a good whose stored template is empty counts as an error: nothing is
// printed, the status is empty and no job is sent.
TEST_F(LabelReportTest, SilentCasesPrintNothingAndSayNothing) {
    const QString noTemplate = setTemplate(addGood(QStringLiteral("Без этикетки")), QString());
    const struct {
        const char* name;
        QString id;
    } cases[] = {
        {"no such item", QStringLiteral("404")},
        {"good without a template", QString::number(pack(0, noTemplate, QStringLiteral("1")))},
    };
    FakePrinter printer;
    target.output = &printer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = report.PrintEtiketka(bd, c.id, 1, target);
        EXPECT_FALSE(outcome.printed);
        EXPECT_EQ(outcome.status, QString());
    }
    EXPECT_TRUE(printer.jobs.isEmpty());
}

// Template names that differ only in letter case, or that carry a Windows folder, resolve to the
// same good.fr3. FileName keeps the same path after each print.
TEST_F(LabelReportTest, SameTemplateInOtherLetterCaseOrAsAWindowsPathIsNotReadAgain) {
    const QString first = addGood(QStringLiteral("Первый"));
    const QString second = setTemplate(addGood(QStringLiteral("Второй")), QStringLiteral("GOOD.FR3"));
    const QString third = setTemplate(addGood(QStringLiteral("Третий")),
                                      QStringLiteral("C:\\Program Files\\Packing\\Formats\\Good.fr3"));
    // The first good keeps the template it was added with, which resolves to good.fr3 as the next
    // check shows.
    EXPECT_TRUE(
        report.PrintEtiketka(bd, QString::number(pack(0, first, QStringLiteral("1"))), 1, target).printed);
    const QString loaded = report.FileName();
    EXPECT_EQ(loaded, QDir(formats).filePath(QStringLiteral("good.fr3")));

    for (const QString& good : {second, third}) {
        EXPECT_TRUE(
            report.PrintEtiketka(bd, QString::number(pack(0, good, QStringLiteral("1"))), 1, target).printed);
        EXPECT_EQ(report.FileName(), loaded);
    }
    const QStringList files = writtenPdfs();
    ASSERT_EQ(files.size(), 3);
    EXPECT_TRUE(
        LabelPdfProbe::text(QDir(pdfFolder).filePath(files.last())).contains(QStringLiteral("Третий")));
}

// The first save keeps byte size and modification time, so only reading the bytes can tell it
// changed; the other two saves also change size.
TEST_F(LabelReportTest, TemplateSavedSinceTheLastLabelIsReadAgain) {
    const QString good = setTemplate(addGood(QStringLiteral("Товар")), QStringLiteral("good.fr3"));
    const QString id =
        QString::number(pack(0, good, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("25"),
                             QString(), QStringLiteral("2300015010000")));
    // The shipped layout is loaded now; the first save below changes it without changing size or time.
    ASSERT_TRUE(report.PrintEtiketka(bd, id, 1, target).printed);

    const QString path = QDir(formats).filePath(QStringLiteral("good.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray shipped = file.readAll();
    file.close();
    // Attribute text giving the barcode's position in the shipped file; replacing Left moves the
    // barcode horizontally.
    const QByteArray barcodeAt = "Left=\"22.67717\" Top=\"108.09449\"";
    // barcodeLine is where the barcode element starts and barcodeEnd is just past that line's
    // newline, so remove() drops the whole line.
    const qsizetype barcodeLine = shipped.indexOf("<TfrxBarCodeView");
    const qsizetype barcodeEnd = shipped.indexOf('\n', barcodeLine) + 1;
    const struct {
        const char* name;
        QByteArray bytes;
        bool sameSizeAndTime; // an edit only the bytes show
        bool printed;
        QString statusHas;
        QString textHas;
        int barcodes;
    } saves[] = {
        {"one word changed, same size and time", QByteArray(shipped).replace("Цена:", "ЦЕНА:"), true, true,
         QString(), QStringLiteral("ЦЕНА:"), 1},
        {"barcode moved past the right edge",
         QByteArray(shipped).replace(barcodeAt, "Left=\"150\" Top=\"108.09449\""), false, false,
         QStringLiteral("выходит за край"), QString(), 0},
        {"barcode deleted", QByteArray(shipped).remove(barcodeLine, barcodeEnd - barcodeLine), false, true,
         QString(), QStringLiteral("Цена:"), 0},
    };
    // Saves run in order on the same file, each truncating and replacing the previous bytes, so
    // every case is a variant of the shipped layout.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const QDateTime before = QFileInfo(path).lastModified();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(save.bytes);
        // Flushed before the time is reset, so no later write moves the modification time again.
        ASSERT_TRUE(file.flush());
        if (save.sameSizeAndTime) {
            ASSERT_EQ(save.bytes.size(), shipped.size());
            // The time is set back to before the write, so size and time both match the layout
            // already loaded.
            ASSERT_TRUE(file.setFileTime(before, QFileDevice::FileModificationTime));
        }
        file.close();

        // Each save prints into its own folder, so the PDF count checks only that save.
        const QString folder = dir.filePath(QString::fromLatin1(save.name));
        PdfLabelOutput output(folder);
        target.output = &output;
        const auto outcome = report.PrintEtiketka(bd, id, 1, target);
        EXPECT_EQ(outcome.printed, save.printed);
        EXPECT_TRUE(outcome.status.contains(save.statusHas)) << outcome.status.toStdString();
        const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        ASSERT_EQ(pdfs.size(), save.printed ? 1 : 0);
        if (!save.printed)
            continue;
        const QString printedPdf = QDir(folder).filePath(pdfs[0]);
        EXPECT_TRUE(LabelPdfProbe::text(printedPdf).contains(save.textHas));
        EXPECT_EQ(LabelPdfProbe::barcodes(printedPdf, 203).size(), save.barcodes);
    }
}

// Three failures, each giving the status Этикетка не напечатана: «name»: reason on one line, and
// none of them removing the packed item.
TEST_F(LabelReportTest, BrokenTemplateOrRefusedJobIsOneLineAndTheItemStays) {
    FakePrinter printer;
    target.output = &printer;
    QFile broken(QDir(formats).filePath(QStringLiteral("broken.fr3")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // XML cut off inside an element, so parsing fails.
    broken.write("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage PaperWidth=\"60\"");
    broken.close();
    const QString good = setTemplate(addGood(QStringLiteral("Товар")), QStringLiteral("broken.fr3"));
    const qint64 id = pack(0, good, QStringLiteral("1"));
    auto outcome = report.PrintEtiketka(bd, QString::number(id), 1, target);
    EXPECT_FALSE(outcome.printed);
    EXPECT_TRUE(outcome.status.startsWith(QStringLiteral("Этикетка не напечатана: «broken.fr3»: не XML")))
        << outcome.status.toStdString();

    // A template file that is not there (deleted, or on a share that is not mounted) is said too.
    setTemplate(good, QStringLiteral("gone.fr3"));
    outcome = report.PrintEtiketka(bd, QString::number(id), 1, target);
    EXPECT_FALSE(outcome.printed);
    // A missing file names the Formats folder using native separators.
    EXPECT_EQ(outcome.status,
              QStringLiteral("Этикетка не напечатана: «gone.fr3»: файл шаблона не найден в папке ") +
                  QDir::toNativeSeparators(formats));
    EXPECT_EQ(report.FileName(), QString()); // the missing file left the report empty
    EXPECT_TRUE(printer.jobs.isEmpty());

    setTemplate(good, QStringLiteral("good.fr3"));
    // A refusal from the output is quoted verbatim after the template name.
    printer.refusal = QStringLiteral("принтер отклонил задание");
    outcome = report.PrintEtiketka(bd, QString::number(id), 1, target);
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(outcome.status, QStringLiteral("Этикетка не напечатана: «good.fr3»: принтер отклонил задание"));
    // The packed row is still in tblOperations after the refused job.
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fId = ?"), {id}),
              QStringLiteral("1"));
}

TEST_F(LabelReportTest, FakePrinterGetsCopiesAtTheLabelSizeShiftedByTheCalibration) {
    FakePrinter printer;
    target.output = &printer;
    const QString good = addGood(QStringLiteral("Товар"));
    const QString id =
        QString::number(pack(0, good, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("25"),
                             QString(), QStringLiteral("2300015010000")));
    // Three copies go out as one job, not three, and each copy becomes its own page image.
    ASSERT_TRUE(report.PrintEtiketka(bd, id, 3, target).printed);
    ASSERT_EQ(printer.jobs.size(), 1);
    EXPECT_EQ(printer.jobs[0].copies, 3);
    EXPECT_EQ(printer.jobs[0].paperMm, QSizeF(60, 40));
    EXPECT_EQ(printer.jobs[0].fileStem, QStringLiteral("item-") + id);
    ASSERT_EQ(printer.pages.size(), 3);
    // 32 * 203 / 25.4 is about 255.7, truncated to row 255.
    const int row = int(32 * 203 / 25.4); // through the bars
    const int unshifted = firstBlackColumn(printer.pages[0], row);
    ASSERT_GT(unshifted, 0);

    // An offset of (2, -1) mm; only its x part is checked, on the copy just printed.
    target.offsetMm = QPointF(2, -1);
    ASSERT_TRUE(report.PrintEtiketka(bd, id, 1, target).printed);
    // 2 mm at 7.99 dots/mm is 15.98, which rounds to 16 columns.
    EXPECT_EQ(firstBlackColumn(printer.pages.last(), row), unshifted + 16); // 2 mm = 16 dots at 203 dpi
}

TEST_F(LabelReportTest, SummaryLabelOfOpenAndEmptyContainers) {
    FakePrinter printer;
    target.output = &printer;
    // Every container type gets the box template, so the new box uses it.
    raw.exec(QStringLiteral("UPDATE tblBoxName SET fEtiketka = 'box-format-60x40.fr3'"));
    const qint64 box = bd.createBox(QStringLiteral("1"));
    pack(box, QStringLiteral("1"), QStringLiteral("1.5"));
    QString lastInsertContID = QStringLiteral("0");
    target.output = &pdf;
    // lastInsertContID starts at 0 and is set to the printed box's id.
    ASSERT_TRUE(report.PrintSummEtiketka(bd, QString::number(box), 1, target, lastInsertContID).printed);
    EXPECT_EQ(lastInsertContID, QString::number(box));
    EXPECT_EQ(report.container.sContId, QString::number(box));
    const QStringList files = writtenPdfs();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("box-%1-").arg(box)));
    const QString text = LabelPdfProbe::text(QDir(pdfFolder).filePath(files[0]));
    // An open box prints ----- as its closing date.
    EXPECT_TRUE(text.contains(QStringLiteral("Закрыт: -----"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1.5")));

    const qint64 empty = bd.createBox(QStringLiteral("1"));
    // An empty container prints nothing and leaves lastInsertContID at the earlier box.
    EXPECT_FALSE(report.PrintSummEtiketka(bd, QString::number(empty), 1, target, lastInsertContID).printed);
    EXPECT_EQ(lastInsertContID, QString::number(box));
}

TEST_F(LabelReportTest, PdfFolderThatCannotBeWrittenIsTheReason) {
    // A plain file named blocker makes blocker/sub impossible to create as a folder.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PdfLabelOutput blocked(dir.filePath(QStringLiteral("blocker/sub")));
    target.output = &blocked;
    const QString id = QString::number(pack(0, QStringLiteral("1"), QStringLiteral("1")));
    setTemplate(QStringLiteral("1"), QStringLiteral("good.fr3"));
    const auto outcome = report.PrintEtiketka(bd, id, 1, target);
    EXPECT_FALSE(outcome.printed);
    EXPECT_TRUE(outcome.status.contains(QStringLiteral("недоступна для записи")))
        << outcome.status.toStdString();
}

TEST_F(LabelReportTest, TwoPrintsWithinOneMillisecondAreTwoFiles) {
    const QString good = addGood(QStringLiteral("Сыр"), QStringLiteral("42"), QStringLiteral("12"));
    setTemplate(good, QStringLiteral("good.fr3"));
    const QString id = QString::number(pack(0, good, QStringLiteral("0.5")));
    const QDateTime moment(QDate(2024, 3, 15), QTime(12, 0));
    // Freezing the clock at one moment makes both prints fall on the same timestamp, yet two files
    // must still appear, so the second name has to differ.
    pdf.now = [moment] {
        return moment;
    };
    EXPECT_TRUE(report.PrintEtiketka(bd, id, 1, target).printed);
    EXPECT_TRUE(report.PrintEtiketka(bd, id, 1, target).printed);
    EXPECT_EQ(writtenPdfs().size(), 2) << writtenPdfs().join(u' ').toStdString();
}

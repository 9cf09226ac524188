// Templates that cannot print right: each is refused with one Russian line, or printed with a warning
// where what comes out is still right, never silently wrong.
#include "LabelPdfProbe.h"
#include "QStringPrinter.h"

#include "labels/BarcodeSymbol.h"
#include "labels/Fr3Reader.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each call reads the file afresh, so every case edits its own copy.
QByteArray shippedItemLabel() {
    QFile file(QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The shipped item label with its barcode object's attributes replaced.
QByteArray withBarcode(const QByteArray& from, const QByteArray& to) {
    QByteArray text = shippedItemLabel();
    const qsizetype at = text.indexOf("<TfrxBarCodeView");
    text.replace(text.indexOf(from, at), from.size(), to);
    return text;
}

QByteArray replaced(const QByteArray& from, const QByteArray& to) {
    // Every occurrence in the whole template is replaced.
    return QByteArray(shippedItemLabel()).replace(from, to);
}

struct Outcome {
    QString error;
    QStringList warnings;
};

// Reads, fills and prints the template to a 203-dpi PDF as the workstation does.
Outcome print(const QByteArray& templateText, const QString& barcode, const QString& pdf) {
    QString error;
    const auto report = Fr3Reader::read(templateText, &error);
    if (!report)
        return {error, {}};
    LabelRenderer renderer(*report);
    renderer.setBarcodeText(QStringLiteral("BarCode1"), barcode);
    ItemPrintFields item;
    ContainerPrintFields box;
    const LabelVariables variables(item, box);
    PdfFileLabelOutput output(pdf, 203);
    LabelOutput::Job job;
    job.paperMm = renderer.paperSizeMm();
    Outcome outcome;
    outcome.error = renderer.print(
        output, job, [&](const QString& name) { return variables.value(name); }, {}, &outcome.warnings);
    return outcome;
}

} // namespace

// A case with an empty refusal must print without error, produce exactly the listed warnings
// joined by "|", and scan as its EAN-13. A refusal must be a single line and must leave no PDF
// behind.
TEST(LabelRefusals, BrokenTemplatesAreRefusedOrWarnedWithOneRussianLine) {
    const QString ean = QStringLiteral("2300042005123");
    const struct {
        const char* name;
        QByteArray templateText;
        QString barcode;
        const char* refusal; // empty: it prints
        const char* warning; // empty: nothing to say
    } cases[] = {
        {"code 128 with Cyrillic", withBarcode("bcCodeEAN13", "bcCode128"), QStringLiteral("ПАРТИЯ-7"),
         "штрих-код «BarCode1»: символ «П» (позиция 1) не входит в наборы Code 128", ""},
        {"code 128 with a Latin-1 letter", withBarcode("bcCodeEAN13", "bcCode128"), QStringLiteral("LOTÜ42"),
         "штрих-код «BarCode1»: символ «Ü» (позиция 4) не входит в наборы Code 128", ""},
        {"code 128 subset A with small letters", withBarcode("bcCodeEAN13", "bcCode128A"),
         QStringLiteral("Lot"), "символ «o» (позиция 2) не входит в набор A Code 128", ""},
        {"code 128 subset C with a letter", withBarcode("bcCodeEAN13", "bcCode128C"), QStringLiteral("12A4"),
         "символ «A» (позиция 3) не входит в набор C Code 128", ""},
        {"paper width a word", replaced("PaperWidth=\"60\"", "PaperWidth=\"abc\""), ean,
         "недопустимый размер страницы: PaperWidth=«abc» не число", ""},
        {"paper width with its unit", replaced("PaperWidth=\"60\"", "PaperWidth=\"58mm\""), ean,
         "недопустимый размер страницы: PaperWidth=«58mm» не число", ""},
        {"paper height empty", replaced("PaperHeight=\"40\"", "PaperHeight=\"\""), ean,
         "недопустимый размер страницы: PaperHeight=«» не число", ""},
        {"barcode wider than the label", withBarcode("Zoom=\"1.5\"", "Zoom=\"4\""), ean,
         "штрих-код «BarCode1» шире этикетки: 113.1 мм при 60.0 мм", ""},
        {"barcode off the page", withBarcode("Left=\"22.67717\"", "Left=\"120\""), ean,
         "штрих-код «BarCode1» выходит за край этикетки", ""},
        {"barcode that may stretch narrowed to its frame",
         withBarcode("Zoom=\"1.5\"", "Zoom=\"2.5\" AutoSize=\"False\""), ean, "",
         "штрих-код «BarCode1» сужен до 3 точ. на модуль, чтобы поместиться в рамку"},
        {"empty barcode value", shippedItemLabel(), QString(), "",
         "штрих-код «BarCode1» пуст: этикетка без штрих-кода"},
        {"NUL byte in the XML", replaced("Text=\"[Имя]\"", QByteArray("Text=\"[Им\0я]\"", 15)), ean,
         "в файле нулевой байт", ""},
        {"object of negative size",
         replaced("Width=\"211.65354\" Height=\"29.48031\"", "Width=\"-211.65354\" Height=\"29.48031\""), ean,
         "объект «MemoName» отрицательного размера (-211.654×29.4803)", ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
        // Every case writes to the same path. Removing the file first keeps a file from the
        // previous case out of the existence check.
        QFile::remove(pdf);
        const Outcome outcome = print(c.templateText, c.barcode, pdf);
        if (*c.refusal) {
            EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.refusal))) << outcome.error.toStdString();
            EXPECT_EQ(outcome.error.count(QLatin1Char('\n')), 0);
            EXPECT_FALSE(QFile::exists(pdf)); // nothing half printed
        } else {
            EXPECT_EQ(outcome.error, QString());
            EXPECT_EQ(outcome.warnings.join(QLatin1Char('|')), QString::fromUtf8(c.warning));
            // The empty-value case prints a label without bars, so there is nothing to scan.
            if (!c.barcode.isEmpty()) {
                EXPECT_EQ(LabelPdfProbe::barcodes(pdf, 203),
                          QStringList{QStringLiteral("EAN-13:") + c.barcode});
            }
        }
    }
}

// Automatic mode switches to subset C and packs the 16 digits into 8 pairs: start, 8 symbols and
// check are 10 × 11 + 13 = 123 modules, under 211.
TEST(LabelRefusals, Code128SubsetBStaysInSubsetB) {
    // Sixteen digits in subset B: start, 16 characters, check and stop are 11*18+13 = 211 modules; the
    // automatic choice packs the digits in pairs of subset C.
    const QString digits = QStringLiteral("1234567890123456");
    const BarcodeSymbol subsetB = BarcodeSymbol::encode(QStringLiteral("bcCode128B"), digits, false, true);
    const BarcodeSymbol automatic = BarcodeSymbol::encode(QStringLiteral("bcCode128"), digits, false, true);
    ASSERT_TRUE(subsetB.ok()) << subsetB.error().toStdString();
    // The encoded width includes 20 modules of quiet zone, which the comparisons subtract.
    const double quietZones = 20;
    EXPECT_EQ(subsetB.width - quietZones, 211);
    EXPECT_LT(automatic.width - quietZones, 211);
}

TEST(LabelRefusals, APngPictureStaysLosslessInThePdf) {
    // A monochrome checkerboard, as logos on labels are: JPEG would speckle it.
    QImage art(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            art.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    art.save(&png, "PNG");
    // The leading byte 9 is the length of "TPngImage", which is followed by the PNG bytes. The
    // whole is hex-encoded in upper case, the same layout the picture test in the render tests
    // builds.
    const QByteArray propData = (QByteArray(1, char(9)) + "TPngImage" + png.data()).toHex().toUpper();
    // The picture is inserted just before the page's closing tag, so it becomes one more object of
    // the page.
    const QByteArray picture =
        "<TfrxPictureView Name=\"Logo\" Left=\"180\" Top=\"3\" Width=\"40\" Height=\"40\" "
        "Picture.PropData=\"" +
        propData + "\"/>\n</TfrxReportPage>";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("logo.pdf"));
    ASSERT_EQ(print(replaced("</TfrxReportPage>", picture), QStringLiteral("2300042005123"), pdf).error,
              QString());
    QProcess pdfimages;
    // pdfimages -list prints one line per image with its encoding. There must be an image line,
    // and none may be encoded as JPEG.
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    pdfimages.waitForFinished(30000);
    const QString list = QString::fromUtf8(pdfimages.readAllStandardOutput());
    EXPECT_TRUE(list.contains(QStringLiteral(" image "))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("jpeg"))) << list.toStdString();
}

/*
 * Checks the label renderer end to end. Each test reads an FR3 template, either a shipped format
 * or a test fixture, into a LabelRenderer, fills it through LabelVariables from the fixture's item
 * and container fields, and prints it with PdfFileLabelOutput at 203 or 300 dpi. The resulting PDF
 * is then read back through LabelPdfProbe for its text, the barcodes a scanner finds, its page
 * count and its page size. Some tests instead paint the filled values straight into a QImage, to
 * look at the dots themselves. Other tests cover templates whose objects are damaged or whose
 * barcode value is invalid, how pictures are decoded, and how the shipped templates are laid out.
 */
#include "LabelPdfProbe.h"
#include "QStringPrinter.h"

#include "labels/Fr3Reader.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// pdfinfo prints three decimals of a point.
constexpr double PageSizeToleranceMm = 0.001;

QString formats(const char* name) {
    return QStringLiteral(QUORVEL_FORMATS_DIR "/") + QLatin1String(name);
}

QString fixture(const char* name) {
    return QStringLiteral(QUORVEL_LABEL_FIXTURES "/") + QLatin1String(name);
}

// A fresh temporary folder per test holds the PDFs. `vars` reads `item` and `box`, which the tests
// fill before rendering.
struct RenderFixture : ::testing::Test {
    QTemporaryDir dir;
    ItemPrintFields item;
    ContainerPrintFields box;
    LabelVariables vars{item, box};

    // If reading fails, the failure is reported and a renderer of an empty template is returned,
    // so the test still reaches its own assertions instead of stopping here.
    LabelRenderer load(const QString& path) {
        QString error;
        const auto report = Fr3Reader::readFile(path, &error);
        EXPECT_TRUE(report) << error.toStdString();
        return LabelRenderer(report ? *report : LabelTemplate());
    }

    // Renders into a PDF at `dpi`; returns its path, or the reason it failed in `error`.
    QString render(const LabelRenderer& renderer, int dpi, QString* error = nullptr, int copies = 1) {
        // The file name carries the resolution, label-203.pdf or label-300.pdf. The refusal test
        // looks for exactly that name to prove nothing was written.
        const QString path = dir.filePath(QStringLiteral("label-%1.pdf").arg(dpi));
        PdfFileLabelOutput output(path, dpi);
        LabelOutput::Job job;
        job.paperMm = renderer.paperSizeMm();
        job.copies = copies;
        const QString result =
            renderer.print(output, job, [this](const QString& n) { return vars.value(n); });
        if (error)
            *error = result;
        // `error` is set on success as well, to the empty result. The path is returned only when
        // the print succeeded.
        return result.isEmpty() ? path : QString();
    }
};

} // namespace

TEST_F(RenderFixture, ItemLabelShowsTheValuesAndScansAsTheStoredCodeAt203And300Dpi) {
    item.sPrintName = QStringLiteral("Сыр Российский");
    item.sPrintWeight = QStringLiteral("0.512");
    item.sPrintPrice = QStringLiteral("12.00");
    item.sPrintCost = QStringLiteral("6.14");
    item.sPrintMemo1 = QStringLiteral("Хранить при +4");
    LabelRenderer renderer = load(formats("good-format-60x40.fr3"));
    ASSERT_TRUE(renderer.error().isEmpty());
    ASSERT_TRUE(renderer.setBarcodeText(QStringLiteral("BarCode1"), QStringLiteral("2300042005123")));
    // The same filled renderer is printed once at each resolution. Each pass writes its own file
    // and must yield exactly one EAN-13 and a 60×40 mm page.
    for (const int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const QString pdf = render(renderer, dpi);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = LabelPdfProbe::text(pdf);
        for (const char* expected : {"Сыр Российский", "0.512", "12.00", "6.14", "Хранить при +4"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected)))
                << expected << " in " << text.toStdString();
        EXPECT_EQ(LabelPdfProbe::barcodes(pdf, dpi), QStringList({QStringLiteral("EAN-13:2300042005123")}));
        const QSizeF paper = LabelPdfProbe::pageSizeMm(pdf);
        EXPECT_NEAR(paper.width(), 60, PageSizeToleranceMm);
        EXPECT_NEAR(paper.height(), 40, PageSizeToleranceMm);
    }
}

// The fixture's page is 100×50 mm and carries two Code 128 symbols. The operator name on the label
// comes from the item's operator field, not from `vars.operatorLogin`.
TEST_F(RenderFixture, Code128InBandsAndTurnedAQuarterScans) {
    item.sPrintBarCode = QStringLiteral("LOT-2026/12-0042");
    item.sPrintNumer2 = QStringLiteral("000815");
    item.sPrintNumer1 = QStringLiteral("7");
    vars.operatorLogin = QStringLiteral("ignored while printing");
    item.sPrintOperatorName = QStringLiteral("ivanova");
    item.sPrintNote = QStringLiteral("вертикально");
    const LabelRenderer renderer = load(fixture("code128.fr3"));
    for (const int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const QString pdf = render(renderer, dpi);
        ASSERT_FALSE(pdf.isEmpty());
        QStringList codes = LabelPdfProbe::barcodes(pdf, dpi);
        // The scanner reports symbols in its own order, so the list is sorted before it is
        // compared.
        codes.sort();
        EXPECT_EQ(codes, QStringList({QStringLiteral("CODE-128:000815"),
                                      QStringLiteral("CODE-128:LOT-2026/12-0042")}));
        const QString text = LabelPdfProbe::text(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Партия 7 / ivanova"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("LOT-2026/12-0042"))); // the digits under the bars
        const QSizeF paper = LabelPdfProbe::pageSizeMm(pdf);
        EXPECT_NEAR(paper.width(), 100, PageSizeToleranceMm);
        EXPECT_NEAR(paper.height(), 50, PageSizeToleranceMm);
    }
}

namespace {

// Along a row through the bars every dot is pure black or pure white, each bar and gap a whole number
// of 3-dot modules (zoom 1.5 at 203 dpi), and the 11 modules left of the first bar are white.
void expectWholeDotBars(const QImage& image) {
    // 30 / 25.4 * 203 = 239.76, which truncates to row 239.
    const int row = int(30 / 25.4 * 203); // through the bars, above the digits
    QList<int> runs;                      // widths of alternating white/black runs along the row
    // runs[0] is the white from the image's left edge to the first bar. A run is appended only
    // when the colour changes, so the trailing white after the last bar is never added. That
    // leaves runs[1..59] as the 30 bars and 29 gaps.
    QRgb last = image.pixel(0, row);
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, row);
        // A grey dot would mean a bar edge was smoothed across a dot boundary rather than placed
        // on it.
        ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << "grey pixel at " << x;
        if (p == last) {
            ++length;
        } else {
            runs << length;
            length = 1;
            last = p;
        }
    }
    // EAN-13 has 30 bars, every one a whole number of modules.
    ASSERT_GE(runs.size(), 60);
    for (int i = 1; i < 60; ++i)
        EXPECT_EQ(runs[i] % 3, 0) << "run " << i << " is " << runs[i] << " dots";
    // 6 × 203 / 25.4 ≈ 47.95 dots of offset, plus 11 × 3 = 33 dots of quiet zone, minus 1 for
    // rounding, gives at least about 80 white dots.
    EXPECT_GE(runs[0], 6 * 203 / 25.4 + 11 * 3 - 1); // the frame's left edge plus the quiet zone
}

} // namespace

TEST_F(RenderFixture, BarsFallOnWholeDotsAndKeepTheirQuietZones) {
    // Drawn straight into an image at 203 dpi, and into the PDF rasterised at 203 dpi as a printer would.
    LabelRenderer renderer = load(formats("good-format-60x40.fr3"));
    renderer.setBarcodeText(QStringLiteral("BarCode1"), QStringLiteral("4600000000008"));
    // `fill` resolves every field through `vars`, and `draw` paints those values. An empty result
    // would mean the fill failed.
    const auto values = renderer.fill([this](const QString& n) { return vars.value(n); });
    ASSERT_TRUE(values);
    // 60 / 25.4 * 203 + 0.5 gives 480 dots wide, and 40 mm gives 320 high. The dots-per-metre
    // value, 203 / 0.0254 ≈ 7992, makes the image report 203 dpi.
    QImage image(int(60 / 25.4 * 203 + 0.5), int(40 / 25.4 * 203 + 0.5), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(203 / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(203 / 0.0254 + 0.5));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderer.draw(painter, *values);
    }
    {
        SCOPED_TRACE("painted");
        expectWholeDotBars(image);
    }
    const QImage page = LabelPdfProbe::firstPage(render(renderer, 203), 203);
    ASSERT_FALSE(page.isNull());
    SCOPED_TRACE("PDF");
    // The rasterised page is grey. Converting it to RGB32 lets the pure black and white
    // comparisons use qRgb values.
    expectWholeDotBars(page.convertToFormat(QImage::Format_RGB32));
}

TEST_F(RenderFixture, CopiesAreOnePageEach) {
    const LabelRenderer renderer = load(formats("box-format-60x40.fr3"));
    // Three copies must give three pages, each carrying its own scannable barcode.
    const QString pdf = render(renderer, 203, nullptr, 3);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(LabelPdfProbe::pages(pdf), 3);
    EXPECT_EQ(LabelPdfProbe::barcodes(pdf, 203).size(), 3);
}

// 4600000000008 is accepted elsewhere in these tests, so the same digits ending in 9 can only fail
// on the check digit. The nine-digit code is refused with a reason that mentions 13.
TEST_F(RenderFixture, BarcodesTheirSymbologyCannotHoldStopTheLabelBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        const char* code;
        const char* reasonWord;
    } cases[] = {
        {"letters in EAN-13", "46000000000AB", "BarCode1"},
        {"wrong check digit", "4600000000009", "check digit"},
        {"too short", "460000000", "13"},
    };
    LabelRenderer renderer = load(formats("good-format-60x40.fr3"));
    // One renderer is reused across cases. Each `setBarcodeText` call replaces the value the
    // previous case set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.setBarcodeText(QStringLiteral("BarCode1"), QString::fromLatin1(c.code));
        QString error;
        EXPECT_TRUE(render(renderer, 203, &error).isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reasonWord))) << error.toStdString();
        // The refusal must come before any output, so not even a partial file may remain.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("label-203.pdf"))));
    }
    // An empty stored code prints the label without bars.
    renderer.setBarcodeText(QStringLiteral("BarCode1"), QString());
    EXPECT_FALSE(render(renderer, 203).isEmpty());
}

// The first three objects only draw warnings at load time and the label still prints without them.
// A memo placed partly left of the page is an error at load time, and `print` returns that same
// error.
TEST_F(RenderFixture, DamagedObjectsAreNamedAndSkippedOrRefused) {
    const QByteArray base =
        "<TfrxReport><TfrxReportPage PaperWidth=\"60\" PaperHeight=\"40\" LeftMargin=\"0\" "
        "TopMargin=\"0\">%1</TfrxReportPage></TfrxReport>";
    const auto renderer = [&](const char* objects) {
        const auto report = Fr3Reader::read(QByteArray(base).replace("%1", objects));
        EXPECT_TRUE(report);
        return LabelRenderer(*report);
    };
    const LabelRenderer picture =
        renderer("<TfrxPictureView Name=\"Logo\" Left=\"1\" Top=\"1\" Width=\"20\" Height=\"20\" "
                 "Picture.PropData=\"0A544A504547496D616765FFD8FFD9\"/><TfrxRichView Name=\"Rich1\" "
                 "Left=\"1\" Top=\"1\" "
                 "Width=\"20\" Height=\"20\"/><TfrxMemoView Name=\"M\" Left=\"1\" Top=\"30\" Width=\"100\" "
                 "Height=\"20\" "
                 "Font.Name=\"No Such Font Family\" Text=\"ok\"/>");
    EXPECT_TRUE(picture.error().isEmpty());
    const QString warnings = picture.warnings().join(QLatin1Char('\n'));
    EXPECT_TRUE(warnings.contains(QStringLiteral("«Logo»"))) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("«Rich1» (TfrxRichView)"))) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("«No Such Font Family»"))) << warnings.toStdString();
    EXPECT_FALSE(render(picture, 203).isEmpty()); // printed without them

    const LabelRenderer negative =
        renderer("<TfrxMemoView Name=\"Off\" Left=\"-20\" Top=\"5\" Width=\"50\" Height=\"20\" Text=\"x\"/>");
    EXPECT_TRUE(negative.error().contains(QStringLiteral("«Off»")));
    QString error;
    EXPECT_TRUE(render(negative, 203, &error).isEmpty());
    EXPECT_EQ(error, negative.error());
}

TEST_F(RenderFixture, PicturesAreDecodedFromTheirPropDataWithOrWithoutASizePrefix) {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QByteArray name = "TPngObject";
    const struct {
        const char* name;
        QByteArray stream;
    } cases[] = {
        {"image right after the class name", png},
        {"four-byte size first", QByteArray::fromHex("20030000") + png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The PropData is built as a length byte, the class name, then the stream, all hex-encoded
        // in upper case.
        const QByteArray propData = (char(name.size()) + name + c.stream).toHex().toUpper();
        const auto report = Fr3Reader::read("<TfrxReport><TfrxReportPage PaperWidth=\"20\" "
                                            "PaperHeight=\"20\" LeftMargin=\"0\" TopMargin=\"0\">"
                                            "<TfrxPictureView Name=\"Logo\" Left=\"10\" Top=\"10\" "
                                            "Width=\"40\" Height=\"40\" Picture.PropData=\"" +
                                            propData + "\"/></TfrxReportPage></TfrxReport>");
        ASSERT_TRUE(report);
        const LabelRenderer renderer(*report);
        EXPECT_TRUE(renderer.warnings().isEmpty()) << renderer.warnings().join(';').toStdString();
        QImage page(160, 160, QImage::Format_RGB32);
        page.setDotsPerMeterX(int(203 / 0.0254 + 0.5));
        page.setDotsPerMeterY(int(203 / 0.0254 + 0.5));
        page.fill(Qt::white);
        QPainter painter(&page);
        // The field lookup returns each name unchanged; the picture needs no field values.
        renderer.draw(painter, *renderer.fill([](const QString& n) { return n; }));
        painter.end();
        // The frame spans 10 to 50 template units. At 96 units per inch those become 21 and 106
        // dots at 203 dpi, so (60, 60) lies inside the frame and (5, 5) outside.
        EXPECT_EQ(page.pixel(60, 60), qRgb(255, 0, 0)); // inside the picture's frame (21..106 dots)
        EXPECT_EQ(page.pixel(5, 5), qRgb(255, 255, 255));
    }
}

TEST(ShippedTemplates, ObjectsDoNotOverlapAndDop1HoldsTwoLines) {
    for (const char* name : {"good-format-60x40.fr3", "box-format-60x40.fr3"}) {
        SCOPED_TRACE(name);
        const auto report = Fr3Reader::readFile(formats(name));
        ASSERT_TRUE(report);
        const QList<ConstLabelObjectRef> objects = report->objects();
        // Every pair of objects is compared once.
        for (qsizetype i = 0; i < objects.size(); ++i)
            for (qsizetype j = i + 1; j < objects.size(); ++j) {
                const QRectF a = report->objectBounds(objects[i]);
                const QRectF b = report->objectBounds(objects[j]);
                // A line has no height; it only must not cross a box.
                EXPECT_FALSE(a.intersected(b).height() > 0.01 && a.intersected(b).width() > 0.01)
                    << objects[i].element->attribute(QStringLiteral("Name")).toStdString() << " and "
                    << objects[j].element->attribute(QStringLiteral("Name")).toStdString();
            }
    }
    const auto item = Fr3Reader::readFile(formats("good-format-60x40.fr3"));
    const ConstLabelObjectRef dop1 = item->findObject(QStringLiteral("MemoDop1"));
    ASSERT_TRUE(dop1.element);
    QFont font(QStringLiteral("Liberation Sans"));
    // The template stores the font height with a sign; its absolute value is used as the pixel
    // size.
    font.setPixelSize(int(std::abs(dop1.element->number(QStringLiteral("Font.Height")))));
    // The memo must fit two line spacings plus a 1-unit gap above and below the text.
    const double twoLines = 2 * QFontMetricsF(font).lineSpacing() + 2 * 1; // and the memo's gaps
    EXPECT_GE(item->objectBounds(dop1).height(), twoLines);
    EXPECT_TRUE(dop1.element->flag(QStringLiteral("WordWrap"), true));
}

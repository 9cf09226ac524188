/*
 * Tests the template reader and writer against each other and against Qt's own XML tokenizer. Each
 * shipped template and a hand-written fixture is read, written and compared token for token. The
 * written bytes are then read again to show that a second save changes neither the model nor the
 * bytes. Further tests cover text mixed with child elements across repeated saves, blobs and
 * escapes kept verbatim, the model's objects, bounds and editing, the blank template, the
 * single-byte encoding fallback, and the reasons given for refusing broken input. Fixture and
 * template paths come from build-defined directory macros.
 */
#include "QStringPrinter.h"
#include "labels/Fr3Reader.h"
#include "labels/Fr3Writer.h"
#include "labels/LabelUnits.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// If the file cannot be opened, a failure is recorded but an empty array is returned, so the test
// goes on with no bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The document as Qt's own XML tokenizer sees it, independent of our reader: every element with its
// attributes in order, every non-blank text, every end tag.
QStringList tokens(const QByteArray& bytes) {
    QStringList out;
    QXmlStreamReader xml(bytes);
    // With namespace processing off, prefixed names are reported exactly as written, matching the
    // qualifiedName used for attributes.
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString line = QLatin1Char('<') + xml.name().toString();
            // Attributes are listed in document order, so a writer that reorders them makes the
            // token lists differ.
            for (const QXmlStreamAttribute& a : xml.attributes())
                line += QLatin1Char(' ') + a.qualifiedName().toString() + QLatin1String("=[") +
                        a.value().toString() + QLatin1Char(']');
            out << line;
            break;
        }
        case QXmlStreamReader::EndElement:
            out << QLatin1String("</") + xml.name().toString();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace-only text is skipped so the writer's own indentation and line breaks do
            // not count, while any text with content must match exactly.
            if (!xml.isWhitespace())
                out << QLatin1String("text:") + xml.text().toString();
            break;
        default:
            break;
        }
    }
    // A malformed input also fails the test here, instead of just yielding a short token list.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

QString fixture(const char* name) {
    return QStringLiteral(QUORVEL_LABEL_FIXTURES "/") + QLatin1String(name);
}

// Every .fr3 in the formats directory, plus the hand-written fixture that holds one of each
// element kind.
QStringList roundTripFiles() {
    QStringList files;
    for (const QString& name : QDir(QStringLiteral(QUORVEL_FORMATS_DIR)).entryList({QStringLiteral("*.fr3")}))
        files << QStringLiteral(QUORVEL_FORMATS_DIR "/") + name;
    files << fixture("every-kind.fr3");
    return files;
}

} // namespace

TEST(Fr3RoundTrip, ShippedAndHandWrittenTemplatesComeBackElementForElement) {
    const QStringList files = roundTripFiles();
    ASSERT_GE(files.size(), 4); // the three shipped templates and the fixture
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        const auto report = Fr3Reader::readFile(path, &error);
        ASSERT_TRUE(report) << error.toStdString();
        const QByteArray written = Fr3Writer::toBytes(*report);
        // Tokens are compared, not bytes, so layout may differ from the source file but elements,
        // attributes and text may not.
        EXPECT_EQ(tokens(fileBytes(path)), tokens(written));
        // And the written file reads back to the same model, so a second save changes nothing.
        const auto again = Fr3Reader::read(written);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->root == report->root);
        // The second write must equal the first byte for byte, so the written form is a fixed
        // point of reading and writing.
        EXPECT_EQ(Fr3Writer::toBytes(*again), written);
    }
}

// An element holding text beside its child elements keeps exactly that text however often it is saved:
// no line breaks of the writer's layout join it (the fuzz target found "/" growing a CR LF a save).
TEST(Fr3RoundTrip, TextBesideChildElementsIsKeptAtEverySave) {
    // The second case shows how text is gathered. The root's pieces "\r\n  note\r\n  " and the
    // final "\r\n" join, with CR LF read as LF, into "\n  note\n  \n". The page keeps "a" and
    // "\r\n c" as "a\n c", while the &#13; belongs to its child d.
    const struct {
        QByteArray source;
        QString rootText;
        QString pageText;
    } cases[] = {
        {"<TfrxReport>/<TfrxReportPage></TfrxReportPage></TfrxReport>", QStringLiteral("/"), QString()},
        {"<?xml version=\"1.0\"?>\r\n<TfrxReport Version=\"4\">\r\n  note\r\n  <TfrxReportPage "
         "Name=\"Page1\">a<b/>\r\n"
         " c<d>&#13;</d></TfrxReportPage>\r\n</TfrxReport>",
         QStringLiteral("\n  note\n  \n"), QStringLiteral("a\n c")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto first = Fr3Reader::read(c.source);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->root.text, c.rootText);
        ASSERT_FALSE(first->root.children.empty());
        EXPECT_EQ(first->root.children.front().text, c.pageText);
        QByteArray bytes = Fr3Writer::toBytes(*first);
        // Three further saves must each read back to the first model and write identical bytes.
        for (int save = 0; save < 3; ++save) {
            const auto again = Fr3Reader::read(bytes);
            ASSERT_TRUE(again);
            EXPECT_TRUE(again->root == first->root) << bytes.toStdString();
            const QByteArray next = Fr3Writer::toBytes(*again);
            EXPECT_EQ(next, bytes);
            bytes = next;
        }
    }
}

TEST(Fr3RoundTrip, KeepsBlobsEscapesAndUnknownElementsVerbatim) {
    const auto report = Fr3Reader::readFile(fixture("every-kind.fr3"));
    ASSERT_TRUE(report);
    // The blob attribute comes back as the same string, neither decoded nor reformatted.
    EXPECT_EQ(report->root.attribute(QStringLiteral("PropData")),
              QStringLiteral("044C65667403A20000000B4F6E4765745265706F7274000000"));
    // The attribute value is read with its escapes resolved; the check below shows that writing
    // escapes it again, CR and LF included as character references, so its line breaks survive a
    // later read.
    EXPECT_EQ(report->root.attribute(QStringLiteral("ScriptText.Text")),
              QStringLiteral("begin\r\n  // \"ok\" & <done>\r\nend."));
    const QByteArray written = Fr3Writer::toBytes(*report);
    EXPECT_TRUE(written.contains(
        "ScriptText.Text=\"begin&#13;&#10;  // &quot;ok&quot; &amp; &lt;done&gt;&#13;&#10;end.\""));
    EXPECT_TRUE(written.contains("<Variables>"));
    // The leading space in the Name value is kept as written.
    EXPECT_TRUE(written.contains("<item Name=\" Этикетка товара (Quorvel) RU\"/>"));
    EXPECT_TRUE(written.contains("RichEdit=\"7B5C727466317D\""));
    // The two attributes are written in the order in which they were read.
    EXPECT_TRUE(written.contains("<item FormatStr=\"%2.2f\" Kind=\"fkNumeric\"/>"));
}

TEST(Fr3Model, ObjectsKindsAndPlacesOnThePaper) {
    const auto report = Fr3Reader::readFile(fixture("every-kind.fr3"));
    ASSERT_TRUE(report);
    const LabelPage paper = report->pageLayout();
    EXPECT_DOUBLE_EQ(paper.paperWidthMm, 58);
    EXPECT_DOUBLE_EQ(paper.leftMarginMm, 2.5); // written with a comma
    EXPECT_TRUE(paper.landscape);

    // Objects come in document order; rich text and chart objects are still listed, as
    // Unsupported.
    const auto objects = report->objects();
    QStringList names;
    QList<LabelObjectKind> kinds;
    for (const auto& o : objects) {
        names << o.element->attribute(QStringLiteral("Name"));
        kinds << o.kind;
    }
    EXPECT_EQ(names, QStringList({"PageMemo", "Memo1", "BarCode1", "Picture1", "Line1", "Shape1", "Rich1",
                                  "Chart1"}));
    EXPECT_EQ(kinds,
              QList<LabelObjectKind>({LabelObjectKind::Memo, LabelObjectKind::Memo, LabelObjectKind::BarCode,
                                      LabelObjectKind::Picture, LabelObjectKind::Line, LabelObjectKind::Shape,
                                      LabelObjectKind::Unsupported, LabelObjectKind::Unsupported}));

    // Margins offset everything; a band's Top offsets its objects.
    const double left = 2.5 * LabelUnits::PixelsPerMm;
    const double top = 1 * LabelUnits::PixelsPerMm;
    EXPECT_NEAR(report->objectBounds(report->findObject(QStringLiteral("PageMemo"))).left(), left + 3.78,
                1e-9);
    const QRectF bar = report->objectBounds(report->findObject(QStringLiteral("barcode1"))); // any case
    EXPECT_NEAR(bar.left(), left + 4, 1e-9);
    // The bar code's top adds the 1 mm top margin to the 10 and 60 from the object and its band;
    // its width of 103 is unaffected by either.
    EXPECT_NEAR(bar.top(), top + 10 + 60, 1e-9);
    EXPECT_DOUBLE_EQ(bar.width(), 103);
}

TEST(Fr3Model, EditingKeepsAttributeOrderAndNamesStayUnique) {
    auto report = Fr3Reader::readFile(fixture("every-kind.fr3"));
    ASSERT_TRUE(report);
    LabelObjectRef memo = report->findObject(QStringLiteral("Memo1"));
    // Attribute names are captured before the edit to show that updating bounds changes values in
    // place without reordering or appending.
    const QStringList before = [&] {
        QStringList n;
        for (const auto& a : memo.element->attributes)
            n << a.first;
        return n;
    }();
    // Bounds are passed in page coordinates, so adding bandOrigin makes the stored Left and Top
    // come out as 5 and 6, relative to the band.
    report->setObjectBounds(memo, QRectF(report->bandOrigin(memo.band) + QPointF(5, 6), QSizeF(70, 21.5)));
    EXPECT_EQ(memo.element->attribute(QStringLiteral("Left")), QStringLiteral("5"));
    EXPECT_EQ(memo.element->attribute(QStringLiteral("Height")), QStringLiteral("21.5"));
    QStringList after;
    for (const auto& a : memo.element->attributes)
        after << a.first;
    EXPECT_EQ(after, before);

    Fr3Element* band = report->bands().value(0);
    ASSERT_TRUE(band);
    // Memo1 already exists, so the new memo is named Memo2; the bar code added without a band is
    // likewise named BarCode2.
    const LabelObjectRef added = report->addObject(LabelObjectKind::Memo, QRectF(20, 200, 50, 15), band);
    ASSERT_TRUE(added.element);
    EXPECT_EQ(added.element->attribute(QStringLiteral("Name")), QStringLiteral("Memo2"));
    EXPECT_NEAR(report->objectBounds(added).top(), 200, 1e-4);
    EXPECT_EQ(report->addObject(LabelObjectKind::BarCode, QRectF(0, 0, 10, 10))
                  .element->attribute(QStringLiteral("Name")),
              QStringLiteral("BarCode2"));

    // Removal succeeds once; a second removal of the same name reports false.
    EXPECT_TRUE(report->removeObject(QStringLiteral("Memo1")));
    EXPECT_FALSE(report->findObject(QStringLiteral("Memo1")).element);
    EXPECT_FALSE(report->removeObject(QStringLiteral("Memo1")));
    // The edited tree must survive a write and a read unchanged.
    const auto back = Fr3Reader::read(Fr3Writer::toBytes(*report));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->root == report->root);
}

TEST(Fr3Model, BlankTemplateIsAUsableLabelPage) {
    const LabelTemplate blank = LabelTemplate::blank(58, 40);
    const auto back = Fr3Reader::read(Fr3Writer::toBytes(blank));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->pageLayout().paperWidthMm, 58);
    EXPECT_DOUBLE_EQ(back->pageLayout().leftMarginMm, 0);
    EXPECT_TRUE(back->objects().isEmpty());
}

// The declaration says utf-8 but the bytes are windows-1251, so the reader has to fall back to
// that encoding to recover the Cyrillic text.
TEST(Fr3Reader, FallsBackToWindows1251WhenTheFileIsNotUtf8) {
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage "
                       "PaperWidth=\"60\" PaperHeight=\"40\"><TfrxMemoView Name=\"M\" "
                       "Text=\"Цена [Цена]\"/></TfrxReportPage></TfrxReport>");
    QStringEncoder ansi("windows-1251");
    const auto report = Fr3Reader::read(ansi.encode(xml));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->findObject(QStringLiteral("M")).element->attribute(QStringLiteral("Text")),
              QStringLiteral("Цена [Цена]"));
}

// Each broken input must be refused with a message containing the given word; the absurd size must
// be quoted as 1200, and the truncated case is the first half of a shipped template.
TEST(Fr3Reader, RefusesBrokenTemplatesWithAReason) {
    const QByteArray good = fileBytes(QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reasonWord;
    } cases[] = {
        {"empty file", QByteArray(), "XML"},
        {"not XML", "PK\x03\x04 zip bytes", "XML"},
        {"truncated", good.left(good.size() / 2), "обрезан"},
        {"other root", "<html><body/></html>", "TfrxReport"},
        {"no page", "<TfrxReport><TfrxDataPage/></TfrxReport>", "страницы"},
        {"zero size", "<TfrxReport><TfrxReportPage PaperWidth=\"0\" PaperHeight=\"40\"/></TfrxReport>",
         "размер"},
        {"absurd size", "<TfrxReport><TfrxReportPage PaperWidth=\"60\" PaperHeight=\"1200\"/></TfrxReport>",
         "1200"},
        {"negative size", "<TfrxReport><TfrxReportPage PaperWidth=\"-60\" PaperHeight=\"40\"/></TfrxReport>",
         "размер"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(Fr3Reader::read(c.bytes, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reasonWord))) << error.toStdString();
    }
    // A file nested beyond any label is refused, not read until the stack runs out.
    QByteArray deep = "<TfrxReport><TfrxReportPage PaperWidth=\"60\" PaperHeight=\"40\">";
    // A hundred thousand unclosed nested elements, which must be refused with a non-empty reason.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    QString deepError;
    EXPECT_FALSE(Fr3Reader::read(deep, &deepError));
    EXPECT_FALSE(deepError.isEmpty());

    QString error;
    // A missing file gives exactly this message.
    EXPECT_FALSE(Fr3Reader::readFile(QStringLiteral("/nonexistent/x.fr3"), &error));
    EXPECT_EQ(error, QStringLiteral("файл не найден"));
}

/*
 * Writes labels as PDF through a QPaintDevice whose paint engine turns painter calls into one
 * content stream per page. The Document collects what the pages share: Type3 fonts built from
 * glyph programs, with codes given out per face, and compressed images. finish lays these out with
 * object numbers fixed in advance and adds the cross-reference table. Paint each page by beginning
 * a painter on newPage() and ending it before the next one, then call finish.
 */
#include "LabelPdfWriter.h"

#include "PdfGlyphPrograms.h"
#include "PdfSyntax.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QVector>

#include <mutex>
#include <vector>

namespace {

using PdfSyntax::appendNumber;

// A simple font of PDF holds 255 codes: a label using more glyphs of one face gets a second font of it.
constexpr int CodesPerFont = 255;

// Codes run from 1 to at most CodesPerFont; glyphOfCode and textOfCode are indexed by code minus
// one, and codeOfGlyph gives the reverse.
struct FontCodes {
    int face = 0;
    QHash<quint32, int> codeOfGlyph;
    QVector<quint32> glyphOfCode; // code 1 is the first
    QVector<QString> textOfCode;
};

// A picture as the file keeps it: its colours and, when it has any, its transparency, each compressed.
struct ImageData {
    int width = 0;
    int height = 0;
    QByteArray colours;
    QByteArray alpha;
};

ImageData encodeImage(const QImage& source) {
    ImageData data;
    data.width = source.width();
    data.height = source.height();
    const bool transparent = source.hasAlphaChannel();
    // Rows are copied one by one at width times 3 bytes, because a scan line can be longer than
    // its pixels.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    QByteArray colours;
    colours.reserve(qsizetype(data.width) * data.height * 3);
    for (int y = 0; y < data.height; ++y)
        colours.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(data.width) * 3);
    data.colours = PdfSyntax::flate(colours);
    if (transparent) {
        // One byte of coverage per pixel, written only for images that have an alpha channel.
        const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
        QByteArray levels;
        for (int y = 0; y < data.height; ++y)
            levels.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), data.width);
        data.alpha = PdfSyntax::flate(levels);
    }
    return data;
}

// A template's pictures are the same image on every label: compressed once per process.
ImageData encodedOnce(const QImage& image) {
    // Process-wide and guarded by the mutex; keyed by the image's cacheKey, so only the same image
    // data hits the cache.
    static std::mutex lock;
    static QHash<qint64, ImageData> kept;
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto found = kept.constFind(image.cacheKey()); found != kept.cend())
        return *found;
    // Once 32 images are kept, the whole cache is dropped rather than single entries.
    if (kept.size() >= 32)
        kept.clear();
    return *kept.insert(image.cacheKey(), encodeImage(image));
}

void appendColour(QByteArray& out, const QColor& colour, const char* op) {
    appendNumber(out, colour.redF());
    out += ' ';
    appendNumber(out, colour.greenF());
    out += ' ';
    appendNumber(out, colour.blueF());
    out += ' ';
    out += op;
    out += '\n';
}

// Numbers each followed by a blank, as operands before their operator.
void appendNumbers(QByteArray& out, std::initializer_list<double> values) {
    for (const double value : values) {
        appendNumber(out, value);
        out += ' ';
    }
}

QByteArray hexCode(int code) {
    // Two upper-case hex digits, e.g. 10 gives "0A"; codes never pass 255, so two digits always
    // suffice.
    return QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
}

QByteArray toUnicodeMap(const FontCodes& font) {
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    const int codes = int(font.textOfCode.size());
    // At most a hundred entries a block.
    for (int first = 0; first < codes; first += 100) {
        const int last = std::min(codes, first + 100);
        map += QByteArray::number(last - first) + " beginbfchar\n";
        for (int i = first; i < last; ++i) {
            map += '<' + hexCode(i + 1) + "> <";
            for (const QChar c : font.textOfCode[i])
                map += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

} // namespace

// Everything the pages share: the fonts' codes and the pictures, written once at the end.
class LabelPdfWriter::Document {
public:
    // 58 mm becomes 58 / 25.4 × 72 ≈ 164.41 points.
    Document(QSizeF paperMm, int dpi)
        : dpi(dpi)
        , widthPt(paperMm.width() / 25.4 * 72)
        , heightPt(paperMm.height() / 25.4 * 72) {}

    // The font and codes of a run of glyphs of one face; all of a run go into one font.
    std::pair<int, QByteArray> codesFor(int face, const QVector<quint32>& glyphs, const QString& text,
                                        double* width) {
        // Only the newest font of a face takes new glyphs; older fonts keep the codes that earlier
        // runs already use.
        int font = lastFontOfFace.value(face, -1);
        int missing = 0;
        if (font >= 0) {
            for (const quint32 glyph : glyphs)
                missing += fonts[size_t(font)].codeOfGlyph.contains(glyph) ? 0 : 1;
        }
        // A font holding 250 codes that meets a run with 7 new glyphs would reach 257, so a new
        // font of the face starts, and later runs of the face fill that one.
        if (font < 0 || fonts[size_t(font)].glyphOfCode.size() + missing > CodesPerFont) {
            font = int(fonts.size());
            fonts.push_back(FontCodes{face, {}, {}, {}});
            lastFontOfFace.insert(face, font);
        }
        FontCodes& codes = fonts[size_t(font)];
        const QList<uint> characters = text.toUcs4();
        QByteArray hex;
        hex.reserve(glyphs.size() * 2);
        *width = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // 0 means "not yet coded", since codes start at 1.
            int code = codes.codeOfGlyph.value(glyphs[i], 0);
            if (code == 0) {
                codes.glyphOfCode.append(glyphs[i]);
                // The i-th glyph is paired with the i-th character of the text; glyphs past the
                // text's end get no text.
                codes.textOfCode.append(
                    i < characters.size()
                        ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&characters[i]), 1)
                        : QString());
                code = int(codes.glyphOfCode.size());
                codes.codeOfGlyph.insert(glyphs[i], code);
            }
            hex += hexCode(code);
            *width += PdfGlyphPrograms::glyph(face, glyphs[i]).advance;
        }
        return {font, hex};
    }

    // Each image is stored once per document and named /Im with its index plus one.
    int imageFor(const QImage& image) {
        const qint64 key = image.cacheKey();
        if (const auto found = imageOfKey.constFind(key); found != imageOfKey.cend())
            return *found;
        images.push_back(encodedOnce(image));
        return *imageOfKey.insert(key, int(images.size()) - 1);
    }

    const int dpi;
    const double widthPt;
    const double heightPt;
    std::vector<QByteArray> pages;
    std::vector<FontCodes> fonts;
    // Indexes into fonts; the font index plus one is the /F name used in the pages.
    QHash<int, int> lastFontOfFace;
    std::vector<ImageData> images;
    QHash<qint64, int> imageOfKey;
};

namespace {

// Paints one page into its content stream, in dots from the top-left corner: the stream starts with
// the matrix that turns dots into points with y upwards.
class PageEngine final : public QPaintEngine {
public:
    using Document = LabelPdfWriter::Document;

    // With these features QPainter leaves transforms to the engine, so primitives arrive in
    // logical coordinates and the matrix comes through updateState.
    PageEngine(Document& document)
        : QPaintEngine(PrimitiveTransform | PatternTransform | PixmapTransform | PainterPaths | Antialiasing)
        , document(document) {}

    bool begin(QPaintDevice*) override {
        document.pages.emplace_back();
        // out points into the pages vector and is valid only until the next page is added, so
        // begin takes it afresh and end clears it.
        out = &document.pages.back();
        const double scale = 72.0 / document.dpi;
        *out += "q ";
        // At 203 dpi the scale is 72 / 203 ≈ 0.355 points per dot; the negative y scale and the
        // height offset turn the top-left origin into PDF's bottom-left one.
        appendNumbers(*out, {scale, 0, 0, -scale, 0, document.heightPt});
        *out += "cm\nq\n";
        clipOn = clipSet = false;
        clip = QPainterPath();
        clipVersion = emittedClip = 0;
        return true;
    }

    bool end() override {
        *out += "Q\nQ\n";
        out = nullptr;
        return true;
    }

    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform)
            matrix = state.transform();
        if (flags & DirtyPen)
            pen = state.pen();
        if (flags & DirtyBrush)
            brush = state.brush();
        // A clip is given in the coordinates in force when it was set: kept here in dots.
        if (flags & DirtyClipPath)
            clipTo(state.transform().map(state.clipPath()), state.clipOperation());
        if (flags & DirtyClipRegion) {
            QPainterPath path;
            path.addRegion(state.clipRegion());
            clipTo(state.transform().map(path), state.clipOperation());
        }
        if (flags & DirtyClipEnabled) {
            // The clip counts as on only when a clip has actually been set.
            clipOn = state.isClipEnabled() && clipSet;
            ++clipVersion;
        }
    }

    void drawRects(const QRectF* rects, int count) override {
        // A rectangle without an outline under a scale-and-shift transform stays an exact
        // rectangle in dots; any other case goes through paths.
        const bool plain = pen.style() == Qt::NoPen && matrix.type() <= QTransform::TxScale;
        if (!plain) {
            QPainterPath path;
            for (int i = 0; i < count; ++i)
                path.addRect(rects[i]);
            drawPath(path);
            return;
        }
        if (!visible(brush))
            return;
        // Bars: rectangles straight onto the dots, the way a barcode is drawn.
        startDrawing();
        appendColour(*out, brush.color(), "rg");
        for (int i = 0; i < count; ++i) {
            const QRectF r = matrix.mapRect(rects[i]);
            appendNumbers(*out, {r.x(), r.y(), r.width(), r.height()});
            *out += "re\n";
        }
        *out += "f\n";
    }

    void drawRects(const QRect* rects, int count) override {
        std::vector<QRectF> exact(rects, rects + count);
        drawRects(exact.data(), count);
    }

    void drawPath(const QPainterPath& path) override {
        // The fill uses the path mapped to dots, while stroke takes the logical path because it
        // handles the pen width in either space.
        if (visible(brush))
            fill(matrix.map(path), brush.color());
        stroke(path);
    }

    void drawLines(const QLineF* lines, int count) override {
        QPainterPath path;
        for (int i = 0; i < count; ++i) {
            path.moveTo(lines[i].p1());
            path.lineTo(lines[i].p2());
        }
        stroke(path);
    }

    void drawLines(const QLine* lines, int count) override {
        std::vector<QLineF> exact(lines, lines + count);
        drawLines(exact.data(), count);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // A polyline is only stroked; other modes are closed, given their fill rule, filled and
        // stroked.
        if (mode == PolylineMode) {
            stroke(path);
            return;
        }
        path.closeSubpath();
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        drawPath(path);
    }

    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        std::vector<QPointF> exact(points, points + count);
        drawPolygon(exact.data(), count, mode);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override {
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override {
        if (image.isNull() || r.isEmpty())
            return;
        // A source sub-rectangle is copied out, and that copy is what the document stores.
        const QImage part = sr == QRectF(image.rect()) ? image : image.copy(sr.toAlignedRect());
        const int index = document.imageFor(part);
        startDrawing();
        *out += "q ";
        // The painter's matrix comes first, then the target rectangle, so the picture follows any
        // rotation or scale in force.
        appendNumbers(*out,
                      {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()});
        *out += "cm ";
        // The image's unit square has its first row at the top: flipped into the dots' downward y.
        appendNumbers(*out, {r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()});
        *out += "cm /Im" + QByteArray::number(index + 1) + " Do Q\n";
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QString text = item.text();
        if (text.isEmpty() || !visible(pen.brush()))
            return;
        const std::optional<PdfGlyphPrograms::Run> run = PdfGlyphPrograms::glyphsFor(item.font(), text);
        if (!run) {
            // A face without these letters: the system's other face drew them, as outlines.
            QPaintEngine::drawTextItem(p, item);
            return;
        }
        double units = 0;
        const auto [font, codes] = document.codesFor(run->face, run->glyphs, text, &units);
        const QFont& f = item.font();
        // In dots: a 10-point font at 203 dpi is 10 × 203 / 72 ≈ 28.19 dots.
        const double size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * document.dpi / 72.0;
        const double natural = units * size / 1000;
        // The layout placed the run at its own width (hinting, kerning): the glyphs are spread to it.
        const double stretch = natural > 0 && item.width() > 0 ? 100 * item.width() / natural : 100;
        startDrawing();
        appendColour(*out, pen.color(), "rg");
        *out += "BT /F" + QByteArray::number(font + 1) + ' ';
        appendNumber(*out, size);
        *out += " Tf ";
        appendNumber(*out, stretch);
        *out += " Tz ";
        const QTransform& m = matrix;
        // Text space has y upwards against the flipped page, so negating the second row keeps the
        // glyphs upright; the last two numbers are p mapped through the matrix.
        appendNumbers(*out, {m.m11(), m.m12(), -m.m21(), -m.m22(), m.m11() * p.x() + m.m21() * p.y() + m.dx(),
                             m.m12() * p.x() + m.m22() * p.y() + m.dy()});
        *out += "Tm <" + codes + "> Tj ET\n";
    }

private:
    // Only the colour's RGB is written; its alpha only decides whether anything is drawn at all.
    static bool visible(const QBrush& b) { return b.style() != Qt::NoBrush && b.color().alpha() > 0; }

    void clipTo(const QPainterPath& path, Qt::ClipOperation operation) {
        if (operation == Qt::NoClip) {
            clipSet = false;
            clip = QPainterPath();
        } else {
            // An intersection narrows the current clip only while one is on; every other operation
            // replaces it.
            clip = operation == Qt::IntersectClip && clipOn ? clip.intersected(path) : path;
            clipSet = true;
        }
        clipOn = clipSet;
        // A new version makes the next drawing call write the clip again.
        ++clipVersion;
    }

    // A clip can only narrow inside its saved state: a new one starts again from the page's state.
    void startDrawing() {
        // "Q q" returns to the saved state before the clip, which also resets the fill colour, so
        // every drawing call writes its colour after this.
        if (emittedClip == clipVersion)
            return;
        emittedClip = clipVersion;
        *out += "Q q\n";
        if (!clipOn)
            return;
        // Clipped to nothing (boxes that do not meet): an empty rectangle, since a clip needs a path.
        if (clip.isEmpty())
            *out += "0 0 0 0 re\n";
        PdfSyntax::appendPath(*out, clip, QTransform());
        *out += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }

    // The path must already be in dots; it is written with the identity transform.
    void fill(const QPainterPath& devicePath, const QColor& colour) {
        if (devicePath.isEmpty())
            return;
        startDrawing();
        appendColour(*out, colour, "rg");
        PdfSyntax::appendPath(*out, devicePath, QTransform());
        *out += devicePath.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
    }

    // Lines are filled outlines of their strokes, as the painter would cover the dots.
    void stroke(const QPainterPath& path) {
        if (pen.style() == Qt::NoPen || !visible(pen.brush()))
            return;
        QPainterPathStroker stroker(pen);
        // A cosmetic pen's width is in dots, so the outline is built after mapping, at least one
        // dot wide; otherwise it is built in logical units and scales with the matrix.
        if (pen.isCosmetic()) {
            stroker.setWidth(std::max(1.0, pen.widthF()));
            fill(stroker.createStroke(matrix.map(path)), pen.color());
        } else {
            fill(matrix.map(stroker.createStroke(path)), pen.color());
        }
    }

    Document& document;
    QByteArray* out = nullptr;
    QTransform matrix;
    QPen pen;
    QBrush brush;
    QPainterPath clip; // in dots
    bool clipSet = false;
    bool clipOn = false;
    int clipVersion = 0;
    int emittedClip = 0;
};

} // namespace

class LabelPdfWriter::Page final : public QPaintDevice {
public:
    Page(Document& document, QSizeF paperMm)
        : engine(document)
        , paperMm(paperMm)
        , dpi(document.dpi) {}

    // The engine is mutable so that this const accessor can return it.
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            // 58 mm at 203 dpi is 463.54 dots, rounded to 464.
            return int(paperMm.width() / 25.4 * dpi + 0.5);
        case PdmHeight:
            return int(paperMm.height() / 25.4 * dpi + 0.5);
        case PdmWidthMM:
            return int(paperMm.width() + 0.5);
        case PdmHeightMM:
            return int(paperMm.height() + 0.5);
        case PdmNumColors:
            // An unlimited colour count and a depth of 32 present the page as a true-colour
            // device.
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable PageEngine engine;
    QSizeF paperMm;
    int dpi;
};

// The page's engine keeps a reference to the document, so the document has to exist for as long as
// the page does.
LabelPdfWriter::LabelPdfWriter(QSizeF paperMm, int dpi)
    : document(std::make_unique<Document>(paperMm, dpi))
    , page(std::make_unique<Page>(*document, paperMm)) {}

LabelPdfWriter::~LabelPdfWriter() = default;

// The same device every time; a new page is added to the document whenever a painter begins on it.
QPaintDevice& LabelPdfWriter::newPage() {
    return *page;
}

QByteArray LabelPdfWriter::finish(const QString& title, const QString& creator) const {
    // The second line of high bytes marks the file as binary.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // The leading 0 stands for object 0, the head of the free list in the cross-reference table.
    std::vector<qsizetype> offsets{0};
    const auto object = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(offsets.size() - 1) + " 0 obj\n" + body + "\nendobj\n";
    };
    const auto stream = [&](const QByteArray& dictionary, const QByteArray& bytes) {
        object("<< " + dictionary + " /Length " + QByteArray::number(bytes.size()) + " >>\nstream\n" + bytes +
               "\nendstream");
    };
    const auto ref = [](qsizetype number) {
        return QByteArray::number(number) + " 0 R";
    };

    // Numbers fixed in advance: catalogue, page tree, information, resources; then each page with its
    // contents, each font with its glyphs and map, each image with its transparency.
    const qsizetype pagesAt = 5;
    // Each page takes two numbers: the page object, then its content stream.
    const qsizetype fontsAt = pagesAt + qsizetype(document->pages.size()) * 2;
    std::vector<qsizetype> fontNumbers;
    qsizetype next = fontsAt;
    for (const FontCodes& font : document->fonts) {
        fontNumbers.push_back(next);
        // A font takes its font object, its ToUnicode map and one number per glyph. With one page,
        // one font of 3 glyphs and one image with alpha, the font is 7, its map 8, its glyphs 9 to
        // 11, the image 12 and its mask 13.
        next += 2 + font.glyphOfCode.size();
    }
    std::vector<qsizetype> imageNumbers;
    for (const ImageData& image : document->images) {
        imageNumbers.push_back(next);
        next += image.alpha.isEmpty() ? 1 : 2;
    }

    // Objects must be written in exactly the order the numbers above were given out, since
    // object() numbers them by position.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (size_t i = 0; i < document->pages.size(); ++i)
        kids += ref(pagesAt + qsizetype(i) * 2) + ' ';
    object("<< /Type /Pages /Count " + QByteArray::number(qsizetype(document->pages.size())) + " /Kids [" +
           kids + "] >>");
    object("<< /Title " + PdfSyntax::textString(title) + " /Creator " + PdfSyntax::textString(creator) +
           " >>");
    // Every page shares this one resource dictionary (object 4) with all fonts and images.
    QByteArray resources = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
    for (size_t i = 0; i < fontNumbers.size(); ++i)
        resources += " /F" + QByteArray::number(qsizetype(i) + 1) + ' ' + ref(fontNumbers[i]);
    resources += " >> /XObject <<";
    for (size_t i = 0; i < imageNumbers.size(); ++i)
        resources += " /Im" + QByteArray::number(qsizetype(i) + 1) + ' ' + ref(imageNumbers[i]);
    object(resources + " >> >>");

    QByteArray mediaBox = "[0 0 ";
    appendNumber(mediaBox, document->widthPt);
    mediaBox += ' ';
    appendNumber(mediaBox, document->heightPt);
    mediaBox += ']';
    for (size_t i = 0; i < document->pages.size(); ++i) {
        const qsizetype number = pagesAt + qsizetype(i) * 2;
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Resources 4 0 R /Contents " +
               ref(number + 1) + " >>");
        // Page contents are written uncompressed.
        stream({}, document->pages[i]);
    }

    for (size_t i = 0; i < document->fonts.size(); ++i) {
        const FontCodes& font = document->fonts[i];
        const qsizetype number = fontNumbers[i];
        QByteArray procedures;
        QByteArray names;
        QByteArray widths;
        QRectF box;
        std::vector<QByteArray> glyphs;
        for (qsizetype code = 1; code <= font.glyphOfCode.size(); ++code) {
            const PdfGlyphPrograms::Glyph glyph =
                PdfGlyphPrograms::glyph(font.face, font.glyphOfCode[code - 1]);
            const QByteArray name = "/g" + QByteArray::number(code);
            // A glyph's procedure object comes right after the ToUnicode map, at the font's number
            // plus one plus the code.
            procedures += name + ' ' + ref(number + 1 + code) + ' ';
            names += name + ' ';
            appendNumber(widths, glyph.advance);
            widths += ' ';
            box = box.united(glyph.bounds);
            glyphs.push_back(glyph.procedure);
        }
        QByteArray bbox;
        appendNumbers(bbox, {box.left(), box.top(), box.right(), box.bottom()});
        // The Differences array names codes 1 to N /g1 to /gN, and the font matrix makes glyph
        // units thousandths of the text size.
        object("<< /Type /Font /Subtype /Type3 /FontBBox [" + bbox +
               "] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << " + procedures +
               ">> /Encoding << /Type /Encoding /Differences [1 " + names + "] >> /FirstChar 1 /LastChar " +
               QByteArray::number(font.glyphOfCode.size()) + " /Widths [" + widths +
               "] /Resources << >> /ToUnicode " + ref(number + 1) + " >>");
        stream({}, toUnicodeMap(font));
        for (const QByteArray& procedure : glyphs)
            stream("/Filter /FlateDecode", procedure);
    }

    for (size_t i = 0; i < document->images.size(); ++i) {
        const ImageData& image = document->images[i];
        const QByteArray size =
            "/Width " + QByteArray::number(image.width) + " /Height " + QByteArray::number(image.height);
        // The mask is the next object number, the alpha stream written right after the colours.
        const QByteArray mask = image.alpha.isEmpty() ? QByteArray() : " /SMask " + ref(imageNumbers[i] + 1);
        stream("/Type /XObject /Subtype /Image " + size +
                   " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode" + mask,
               image.colours);
        if (!image.alpha.isEmpty())
            stream("/Type /XObject /Subtype /Image " + size +
                       " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                   image.alpha);
    }

    const qsizetype xref = pdf.size();
    // Each entry is a fixed 20-byte line with a 10-digit, zero-padded offset.
    pdf += "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < offsets.size(); ++i)
        pdf += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size())) +
           " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

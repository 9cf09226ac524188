#include "PdfGlyphPrograms.h"

#include "PdfSyntax.h"

#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <mutex>
#include <vector>

namespace {

// The glyph outlines are taken at 1000 pixels an em, so a pixel is a unit of the glyph space.
constexpr double UnitsPerEm = 1000;

struct Store {
    std::mutex lock;
    QHash<QString, int> faceOfFont; // QFont::key() → face
    QHash<QString, int> faceByName; // one face for every size and key that resolves to it
    std::vector<QRawFont> faces;
    QHash<quint64, PdfGlyphPrograms::Glyph> glyphs;
};

// Never destroyed: the faces' font engines belong to the application, which is gone by the time static
// objects are destroyed at exit.
Store& store() {
    static Store* const kept = new Store;
    return *kept;
}

int faceOf(Store& s, const QFont& font) {
    const QString key = font.key();
    if (const auto found = s.faceOfFont.constFind(key); found != s.faceOfFont.cend())
        return *found;
    QRawFont raw = QRawFont::fromFont(font);
    raw.setPixelSize(UnitsPerEm);
    const QString name = raw.familyName() + u'\n' + raw.styleName() + u'\n' + QString::number(raw.weight()) +
                         u'\n' + QString::number(int(raw.style()));
    int face = s.faceByName.value(name, -1);
    if (face < 0) {
        face = int(s.faces.size());
        s.faces.push_back(raw);
        s.faceByName.insert(name, face);
    }
    s.faceOfFont.insert(key, face);
    return face;
}

} // namespace

std::optional<PdfGlyphPrograms::Run> PdfGlyphPrograms::glyphsFor(const QFont& font, const QString& text) {
    Store& s = store();
    const std::lock_guard<std::mutex> guard(s.lock);
    Run run;
    run.face = faceOf(s, font);
    const QRawFont& raw = s.faces[size_t(run.face)];
    if (!raw.isValid())
        return std::nullopt;
    run.glyphs.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        quint32 index = 0;
        int count = 1;
        if (!raw.glyphIndexesForChars(text.constData() + i, units, &index, &count) || count < 1 || index == 0)
            return std::nullopt;
        run.glyphs.append(index);
        i += units - 1;
    }
    return run;
}

PdfGlyphPrograms::Glyph PdfGlyphPrograms::glyph(int face, quint32 index) {
    Store& s = store();
    const std::lock_guard<std::mutex> guard(s.lock);
    const quint64 key = (quint64(quint32(face)) << 32) | index;
    if (const auto found = s.glyphs.constFind(key); found != s.glyphs.cend())
        return *found;
    const QRawFont& raw = s.faces[size_t(face)];
    Glyph made;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index});
    made.advance = advances.isEmpty() ? 0 : advances.first().x();
    const QPainterPath outline = raw.pathForGlyph(index);
    const QTransform upward(1, 0, 0, -1, 0, 0);
    PdfSyntax::appendNumber(made.procedure, made.advance);
    // d0: the glyph takes the fill colour of the text that uses it.
    made.procedure += " 0 d0\n";
    if (!outline.isEmpty()) {
        PdfSyntax::appendPath(made.procedure, outline, upward);
        made.procedure += "f\n";
        made.bounds = upward.mapRect(outline.boundingRect());
    }
    made.procedure = PdfSyntax::flate(made.procedure);
    s.glyphs.insert(key, made);
    return made;
}

#pragma once

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

// The glyphs of the label's fonts as PDF drawing procedures (outlines in 1/1000 em), made once per
// process and kept: a label PDF then writes the few glyphs it uses instead of building a font program
// for every new file. Safe from any thread.
namespace PdfGlyphPrograms {

struct Glyph {
    QByteArray procedure; // "advance 0 d0" and the filled outline, compressed for FlateDecode
    double advance = 0;   // in 1/1000 em
    QRectF bounds;        // of the outline, in 1/1000 em, y up
};

// The font's face as text drawn with it uses: its glyphs for the characters of `text` (one per code
// point) and their face. None when the face lacks one of them (then another face of the system draws it).
struct Run {
    int face = 0;
    QVector<quint32> glyphs;
};
std::optional<Run> glyphsFor(const QFont& font, const QString& text);

// The procedure of one glyph of a face a run named.
Glyph glyph(int face, quint32 index);

} // namespace PdfGlyphPrograms

/*
 * Small writers of PDF syntax, each appending or returning raw bytes for a PDF writer to place:
 * numbers, path operators, compressed stream bytes and text strings.
 */
#include "PdfSyntax.h"

#include <QPainterPath>
#include <QTransform>

#include <charconv>
#include <cmath>

void PdfSyntax::appendNumber(QByteArray& out, double value) {
    // Thousandths of a dot or of a glyph unit are far below anything a printer or a reader shows.
    const double rounded = std::round(value * 1000) / 1000;
    char digits[32];
    // Fixed notation with three decimals always prints a point, so the trim below stops there:
    // 12.5 gives 12.500 then 12.5, 100 gives 100.000 then 100, and a value that rounds to minus
    // zero prints 0 instead of -0.
    const auto end = std::to_chars(digits, digits + sizeof digits, rounded == 0 ? 0.0 : rounded,
                                   std::chars_format::fixed, 3)
                         .ptr;
    const char* last = end;
    while (last > digits && last[-1] == '0')
        --last;
    if (last > digits && last[-1] == '.')
        --last;
    out.append(digits, last - digits);
}

void PdfSyntax::appendPath(QByteArray& out, const QPainterPath& path, const QTransform& map) {
    const auto point = [&](const QPointF& p) {
        const QPointF mapped = map.map(p);
        appendNumber(out, mapped.x());
        out += ' ';
        appendNumber(out, mapped.y());
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            point(e);
            out += "m\n";
            break;
        case QPainterPath::LineToElement:
            point(e);
            out += "l\n";
            break;
        // Qt stores a cubic as this element with the first control point, then two data elements
        // with the second control point and the end; all three feed one c operator, and the skip
        // keeps the data elements from being read again.
        case QPainterPath::CurveToElement:
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            out += "c\n";
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

QByteArray PdfSyntax::flate(const QByteArray& bytes) {
    // zlib's stream without Qt's four-byte length in front.
    return qCompress(bytes, 6).mid(4);
}

QByteArray PdfSyntax::textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

#pragma once

#include <QByteArray>
#include <QString>

class QPainterPath;
class QTransform;

// The pieces of PDF text the label writer and its glyph procedures share.
namespace PdfSyntax {

// A number as PDF takes it: at most three decimals, no exponent, no trailing zeros.
void appendNumber(QByteArray& out, double value);
// The path's outline as "m", "l" and "c" operators, each point mapped first.
void appendPath(QByteArray& out, const QPainterPath& path, const QTransform& map);
// The bytes compressed as a FlateDecode stream holds them.
QByteArray flate(const QByteArray& bytes);
// A text string as UTF-16BE hex with its byte-order mark, which every reader takes whatever the letters.
QByteArray textString(const QString& text);

} // namespace PdfSyntax

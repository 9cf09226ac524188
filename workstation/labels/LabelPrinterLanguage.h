#pragma once

#include "LabelBitmap.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

// The few lines of the thermal printers' own languages that print a label drawn here: the label size,
// one graphic field holding the whole label, the copies counted by the printer itself, and the darkness
// only when one is asked for (-1 leaves the printer's own setting, as gap and speed always are).
namespace LabelPrinterLanguage {

// ZPL II: ^XA, ^PW/^LL in dots, ^FO0,0^GFA with the dots as hex in ZPL's own run-length compression,
// ^PQ copies, ^XZ. Darkness is ~SD (0..30).
QByteArray zplJob(const LabelBitmap& label, int copies, int darkness = -1);
// TSPL: SIZE in millimetres, DENSITY (0..15), CLS, BITMAP with the dots as binary (0 = black in TSPL),
// PRINT 1,copies.
QByteArray tsplJob(const LabelBitmap& label, const QSizeF& paperMm, int copies, int darkness = -1);

// ZPL's compressed hex of one graphic (the ^GFA/~DG data): the dots back. Reads what zplJob and the
// CUPS label driver write; false on anything else.
bool decodeZplHex(const QByteArray& data, int bytesPerLine, int rows, QByteArray& bits);

// The status questions and what their answers say: empty when the printer is ready, otherwise one
// Russian reason ("нет бумаги", "открыта печатающая головка", ...). `complete` tells whether the answer
// read so far is whole.
QByteArray zplStatusQuery();  // ~HS
QByteArray tsplStatusQuery(); // <ESC>!?
QString zplStatusProblem(const QByteArray& answer, bool* complete);
QString tsplStatusProblem(const QByteArray& answer, bool* complete);

} // namespace LabelPrinterLanguage

/*
 * Turns a drawn label bitmap into ZPL or TSPL job bytes, decodes ZPL's compressed hex back into
 * dots, and reads the printers' status answers. zplJob passes each bitmap row to appendRow, which
 * writes the row as hex and shortens runs with count letters from appendCount; a row equal to the
 * one above becomes ":". decodeZplHex reverses exactly these forms, rebuilding fixed-width hex
 * rows before converting them to bytes. The status functions keep no state, so a caller can pass
 * them the growing answer until they report it complete.
 */
#include "LabelPrinterLanguage.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <cctype>
#include <cstring>

namespace {

const char Hex[] = "0123456789ABCDEF";

// ZPL's repeat count before a hex digit: G..Y are 1..19, g..z are 20..400 in steps of 20.
void appendCount(QByteArray& out, int count) {
    // Example: 45 gives 'h' (two twenties) then 'K' (five); 20 gives only 'g'. The run cap of 419
    // in appendRow keeps the letters within 'z' and 'Y'.
    if (count >= 20)
        out += char('g' + count / 20 - 1);
    if (count % 20)
        out += char('G' + count % 20 - 1);
}

// One row in ZPL's compressed hex: zeros to the end of the row are ",", ones "!", runs of one digit a
// count and the digit.
void appendRow(QByteArray& out, const char* row, int bytes) {
    QByteArray hex(bytes * 2, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i) {
        hex[2 * i] = Hex[quint8(row[i]) >> 4];
        hex[2 * i + 1] = Hex[quint8(row[i]) & 15];
    }
    qsizetype end = hex.size();
    char tail = 0;
    // Only one filler is trimmed, trailing zeros first; an all-zero row shrinks to a lone ",".
    for (const char filler : {'0', 'F'}) {
        qsizetype at = end;
        while (at > 0 && hex[at - 1] == filler)
            --at;
        if (at < end) {
            end = at;
            tail = filler == '0' ? ',' : '!';
            break;
        }
    }
    // Runs of three or more become count and digit, so "AAAAA" is written "KA"; a pair stays as
    // two digits, which is no longer.
    for (qsizetype i = 0; i < end;) {
        qsizetype run = 1;
        while (i + run < end && hex[i + run] == hex[i] && run < 419)
            ++run;
        if (run > 2)
            appendCount(out, int(run));
        else if (run == 2)
            out += hex[i];
        out += hex[i];
        i += run;
    }
    if (tail)
        out += tail;
}

QString millimetres(double mm) {
    // Two decimals, then trailing zeros and a bare point dropped: 57.50 gives "57.5", 50.00 gives
    // "50".
    return QLocale::c().toString(mm, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// The STX ... ETX framed strings of a ZPL answer.
QList<QByteArray> framedStrings(const QByteArray& answer) {
    QList<QByteArray> strings;
    qsizetype at = 0;
    // A frame with no closing ETX is dropped, so a half-received answer yields fewer strings.
    while ((at = answer.indexOf('\x02', at)) >= 0) {
        const qsizetype end = answer.indexOf('\x03', at);
        if (end < 0)
            break;
        strings << answer.mid(at + 1, end - at - 1);
        at = end + 1;
    }
    return strings;
}

} // namespace

QByteArray LabelPrinterLanguage::zplJob(const LabelBitmap& label, int copies, int darkness) {
    const int bytesPerLine = label.bytesPerLine();
    const int total = bytesPerLine * label.height;
    QByteArray out;
    out.reserve(total / 2 + 256);
    out += "^XA\n";
    if (darkness >= 0)
        out += "~SD" + QByteArray::number(darkness).rightJustified(2, '0') + '\n';
    out +=
        "^PW" + QByteArray::number(label.width) + "\n^LL" + QByteArray::number(label.height) + "\n^LH0,0\n";
    // ^GFA states the uncompressed byte count twice (binary and field size), then the bytes per
    // row.
    out += "^FO0,0^GFA," + QByteArray::number(total) + ',' + QByteArray::number(total) + ',' +
           QByteArray::number(bytesPerLine) + ',';
    for (int y = 0; y < label.height; ++y) {
        // Comparing with the raw row above lets one ":" stand for a whole repeated row.
        if (y > 0 && std::memcmp(label.row(y), label.row(y - 1), bytesPerLine) == 0)
            out += ':';
        else
            appendRow(out, label.row(y), bytesPerLine);
    }
    out += "^FS\n^PQ" + QByteArray::number(std::max(1, copies)) + "\n^XZ\n";
    return out;
}

QByteArray LabelPrinterLanguage::tsplJob(const LabelBitmap& label, const QSizeF& paperMm, int copies,
                                         int darkness) {
    QByteArray out;
    out.reserve(label.bits.size() + 128);
    out += "SIZE " + millimetres(paperMm.width()).toLatin1() + " mm," +
           millimetres(paperMm.height()).toLatin1() + " mm\r\n";
    if (darkness >= 0)
        out += "DENSITY " + QByteArray::number(darkness) + "\r\n";
    out += "CLS\r\n";
    out += "BITMAP 0,0," + QByteArray::number(label.bytesPerLine()) + ',' + QByteArray::number(label.height) +
           ",0,";
    // The bits are inverted on a copy so that the label itself stays unchanged.
    QByteArray dots = label.bits;
    for (char& byte : dots) // TSPL prints a 0 bit
        byte = char(~quint8(byte));
    out += dots;
    out += "\r\nPRINT 1," + QByteArray::number(std::max(1, copies)) + "\r\n";
    return out;
}

bool LabelPrinterLanguage::decodeZplHex(const QByteArray& data, int bytesPerLine, int rows,
                                        QByteArray& bits) {
    const int rowChars = bytesPerLine * 2;
    QByteArray hex;
    hex.reserve(qsizetype(rowChars) * rows);
    QByteArray row;
    QByteArray previous;
    int count = 0;
    // Pads the row with the filler and keeps it as `previous` for a later ":".
    const auto endRow = [&](char filler) {
        row += QByteArray(rowChars - row.size(), filler);
        hex += row;
        previous = row;
        row.clear();
    };
    for (const char c : data) {
        // Anything after the last expected row is ignored.
        if (hex.size() >= qsizetype(rowChars) * rows)
            break;
        if (c >= 'G' && c <= 'Y') {
            // Count letters add up before their digit: "hK" is 40 + 5 = 45.
            count += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            count += (c - 'g' + 1) * 20;
        } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) {
            // With no count the digit stands once; lower-case digits are upper-cased so that ":"
            // copies match.
            row += QByteArray(std::max(1, count), char(std::toupper(c)));
            count = 0;
            if (row.size() > rowChars)
                return false;
            if (row.size() == rowChars)
                endRow('0');
        } else if (c == ',' || c == '!') {
            endRow(c == ',' ? '0' : 'F');
            count = 0;
        } else if (c == ':') {
            // ":" is valid only between rows and after at least one row.
            if (!row.isEmpty() || previous.isEmpty())
                return false;
            hex += previous;
        } else if (c != '\n' && c != '\r' && c != ' ') {
            return false;
        }
    }
    // Too few rows, as well as malformed data, is reported as false.
    if (hex.size() != qsizetype(rowChars) * rows)
        return false;
    bits = QByteArray::fromHex(hex);
    return true;
}

QByteArray LabelPrinterLanguage::zplStatusQuery() {
    return "~HS\n";
}

QByteArray LabelPrinterLanguage::tsplStatusQuery() {
    return "\x1B!?";
}

QString LabelPrinterLanguage::zplStatusProblem(const QByteArray& answer, bool* complete) {
    const QList<QByteArray> strings = framedStrings(answer);
    *complete = strings.size() >= 3;
    if (!*complete)
        return {};
    // value() yields empty for missing fields, so a short string reports no problem; the ribbon
    // counts as out only when fields 3 and 4 are both "1".
    const QList<QByteArray> first = strings[0].split(',');
    const QList<QByteArray> second = strings[1].split(',');
    QStringList problems;
    if (first.value(1).trimmed() == "1")
        problems << QStringLiteral("нет бумаги");
    if (second.value(2).trimmed() == "1")
        problems << QStringLiteral("открыта печатающая головка");
    if (second.value(3).trimmed() == "1" && second.value(4).trimmed() == "1")
        problems << QStringLiteral("кончилась красящая лента");
    if (first.value(2).trimmed() == "1")
        problems << QStringLiteral("принтер на паузе");
    if (first.value(5).trimmed() == "1")
        problems << QStringLiteral("буфер принтера переполнен");
    return problems.join(QStringLiteral(", "));
}

QString LabelPrinterLanguage::tsplStatusProblem(const QByteArray& answer, bool* complete) {
    *complete = !answer.isEmpty();
    if (!*complete)
        return {};
    // The last byte read is taken as the status byte, so a later answer replaces an earlier one.
    const quint8 status = quint8(answer.back());
    QStringList problems;
    if (status & 0x04)
        problems << QStringLiteral("нет бумаги");
    if (status & 0x02)
        problems << QStringLiteral("замята бумага");
    if (status & 0x01)
        problems << QStringLiteral("открыта печатающая головка");
    if (status & 0x40)
        problems << QStringLiteral("открыта крышка");
    if (status & 0x08)
        problems << QStringLiteral("кончилась красящая лента");
    if (status & 0x10)
        problems << QStringLiteral("принтер на паузе");
    if (status & 0x80)
        problems << QStringLiteral("ошибка принтера");
    return problems.join(QStringLiteral(", "));
}

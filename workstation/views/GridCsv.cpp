#include "GridCsv.h"

#include "data/AnsiText.h"
#include "data/DbError.h"
#include "data/FileReplacement.h"

#include <QRegularExpression>

namespace GridCsv {

QString fileNameFor(const QString& chosen, const QString& extension) {
    if (chosen.contains(u'.'))
        return chosen;
    return chosen + extension;
}

namespace {

// A spreadsheet takes a cell beginning with one of these as a formula (TAB and CR are stripped first by
// some), so a good's name could run as a formula on the desktop that opens the export.
bool startsLikeFormula(const QString& shown) {
    if (shown.isEmpty())
        return false;
    const char16_t first = shown.front().unicode();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

// A signed number (a negative weight) stays a number: the spreadsheet reads it as one, not as a formula.
bool isPlainNumber(const QString& shown) {
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?")));
    return number.match(shown).hasMatch();
}

bool needsQuotes(const QString& shown) {
    for (const QChar ch : shown) {
        const char16_t c = ch.unicode();
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

void appendCell(QString& line, const QString& shown) {
    // A leading apostrophe inside quotes makes the cell text in every spreadsheet.
    const bool formulaLike = startsLikeFormula(shown) && !isPlainNumber(shown);
    if (!formulaLike && !needsQuotes(shown)) {
        line += shown;
        return;
    }
    QString quoted = shown;
    quoted.replace(u'"', QStringLiteral("\"\""));
    line += u'"';
    if (formulaLike)
        line += u'\'';
    line += quoted;
    line += u'"';
}

} // namespace

QString cellText(const QString& shown) {
    QString line;
    appendCell(line, shown);
    return line;
}

QString write(const StringGrid& grid, const QString& path, const std::function<void(int percent)>& progress) {
    Source source;
    source.rows = grid.rowCount();
    source.columns = grid.columnCount();
    source.cell = [&grid](int row, int column) {
        return grid.cell(row, column);
    };
    return write(source, path, progress);
}

QString write(const Source& source, const QString& path, const std::function<void(int percent)>& progress) {
    FileReplacement file(path);
    if (!file.open())
        return file.errorText();
    const int rows = source.rows;
    int shownPercent = -1;
    QString line;
    QByteArray bytes;
    try {
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int c = 0; c < source.columns; ++c) {
                appendCell(line, source.cell(r, c));
                line += u';';
            }
            line += QStringLiteral("\r\n");
            // Lines go out in batches: a write call per line costs more than the line.
            bytes += AnsiText::encode(line);
            if (bytes.size() >= 64 * 1024 || r == rows - 1) {
                if (!file.write(bytes))
                    return file.errorText();
                bytes.clear();
            }
            const int percent = int(qint64(r) * 100 / rows);
            if (percent != shownPercent && progress) {
                shownPercent = percent;
                progress(percent);
            }
        }
    } catch (const DbError& e) {
        return e.text();
    }
    if (!file.commit())
        return file.errorText();
    return {};
}

} // namespace GridCsv

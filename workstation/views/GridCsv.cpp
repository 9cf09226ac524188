#include "GridCsv.h"

#include "data/AnsiText.h"
#include "data/DbError.h"

#include <QSaveFile>

namespace GridCsv {

QString fileNameFor(const QString& chosen, const QString& extension) {
    if (chosen.contains(u'.'))
        return chosen;
    return chosen + extension;
}

namespace {

bool needsQuotes(const QString& shown) {
    for (const QChar ch : shown) {
        const char16_t c = ch.unicode();
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

void appendCell(QString& line, const QString& shown) {
    if (!needsQuotes(shown)) {
        line += shown;
        return;
    }
    QString quoted = shown;
    quoted.replace(u'"', QStringLiteral("\"\""));
    line += u'"';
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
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
                if (file.write(bytes) != bytes.size()) {
                    const QString reason = file.errorString();
                    file.cancelWriting();
                    return reason;
                }
                bytes.clear();
            }
            const int percent = int(qint64(r) * 100 / rows);
            if (percent != shownPercent && progress) {
                shownPercent = percent;
                progress(percent);
            }
        }
    } catch (const DbError& e) {
        file.cancelWriting();
        return e.text();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace GridCsv

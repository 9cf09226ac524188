#include "GridCsv.h"

#include "data/AnsiText.h"
#include "data/DbError.h"

#include <QSaveFile>

namespace GridCsv {

QString fileNameFor(const QString& chosen) {
    if (chosen.contains(u'.'))
        return chosen;
    return chosen + QStringLiteral(".csv");
}

QString cellText(const QString& shown) {
    static const QString special = QStringLiteral(";\"\r\n");
    bool needsQuotes = false;
    for (const QChar ch : shown) {
        if (special.contains(ch)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return shown;
    QString quoted = shown;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString write(const StringGrid& grid, const QString& path, const std::function<void(int percent)>& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const int rows = grid.rowCount();
    int shownPercent = -1;
    QString line;
    try {
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (const QString& cell : grid.row(r)) {
                line += cellText(cell);
                line += u';';
            }
            line += QStringLiteral("\r\n");
            const QByteArray bytes = AnsiText::encode(line);
            if (file.write(bytes) != bytes.size()) {
                const QString reason = file.errorString();
                file.cancelWriting();
                return reason;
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

#include "IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <QStringList>
#include <stdexcept>

#include <optional>

namespace {

struct IniLines {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    bool bom = false;
};

IniLines readLines(const QString& fileName) {
    IniLines ini;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.bom = true;
        bytes.remove(0, 3);
    }
    // Files edited on Windows keep their CRLF line ends when we write them back.
    if (bytes.contains("\r\n"))
        ini.lineEnd = QStringLiteral("\r\n");
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.lines = text.split(QLatin1Char('\n'));
    // split() leaves one empty piece after a final line end; it is not a line of the file.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    return ini;
}

std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Where a section starts and ends: the index of its header and one past its last line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const QStringList& lines, const QString& section) {
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines.at(i));
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(*name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

// The line index holding the key within the span, or -1. Comment lines never hold a key.
qsizetype findKey(const QStringList& lines, const SectionSpan& span, const QString& key) {
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && sameName(line.left(eq), key))
            return i;
    }
    return -1;
}

QString unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString IniReadString(const QString& section, const QString& key, const QString& fileName) {
    const IniLines ini = readLines(fileName);
    const SectionSpan span = findSection(ini.lines, section);
    if (span.header < 0)
        return {};
    const qsizetype at = findKey(ini.lines, span, key);
    if (at < 0)
        return {};
    const QString& line = ini.lines.at(at);
    return unquoted(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
}

int IniReadInteger(const QString& section, const QString& key, int defaultValue, const QString& fileName) {
    const QString text = IniReadString(section, key, fileName);
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : -1;
}

void IniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName) {
    IniLines ini = readLines(fileName);
    // A line break inside a value would start a line of its own and could forge another key.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The reader trims a value and strips one pair of matching quotes, as settings files from Windows
    // installations expect; a value that would lose something that way goes out in quotes of its own.
    if (unquoted(flat.trimmed()) != flat)
        flat = QLatin1Char('"') + flat + QLatin1Char('"');
    const QString entry = key.trimmed() + QLatin1Char('=') + flat;
    const SectionSpan span = findSection(ini.lines, section);
    if (span.header < 0) {
        ini.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    } else if (const qsizetype at = findKey(ini.lines, span, key); at >= 0) {
        ini.lines[at] = entry;
    } else {
        // After the section's last non-blank line, so a blank line separating sections stays in place.
        qsizetype insertAt = span.end;
        while (insertAt > span.header + 1 && ini.lines.at(insertAt - 1).trimmed().isEmpty())
            --insertAt;
        ini.lines.insert(insertAt, entry);
    }

    // Written whole to a temporary file and renamed, so a failed write never leaves half a file.
    QSaveFile file(fileName);
    QByteArray bytes = ini.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const QString& line : ini.lines)
        bytes += (line + ini.lineEnd).toUtf8();
    // A setting that silently fails to save would come back changed at the next start, so say so.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Не удалось записать файл настроек \"%1\": %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    }
}

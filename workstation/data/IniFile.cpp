#include "IniFile.h"

#include "AnsiText.h"
#include "DbError.h"
#include "FileReplacement.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF");

// One line of the file as bytes: its text and the line end after it (none after a last line).
struct LineBytes {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype endLength = 0;
    qsizetype next() const { return start + length + endLength; }
};

// The file as it lies on disk, cut into lines, with each line's text decoded in the file's encoding.
struct IniFileBytes {
    bool exists = false;
    qsizetype longLine = 0; // the number of the first line over the limit, 0 when none
    QByteArray bytes;
    bool utf8 = true;
    QByteArray lineEnd = "\n"; // the file's first line end: lines we add end the same way
    std::vector<LineBytes> lines;
    QStringList texts;
};

// Reads in pieces and stops at the first line over the limit, so a damaged file of any size costs no
// more than the limit to refuse.
bool readWithinLimit(QFile& file, IniFileBytes& ini) {
    constexpr qint64 Piece = 64 * 1024;
    qsizetype run = 0;
    qsizetype lineNumber = 1;
    bool afterCr = false;
    for (QByteArray piece = file.read(Piece); !piece.isEmpty(); piece = file.read(Piece)) {
        for (const char c : piece) {
            if (c == '\n' || c == '\r') {
                if (!(c == '\n' && afterCr))
                    ++lineNumber;
                afterCr = c == '\r';
                run = 0;
            } else if (++run > IniLineLimit) {
                ini.longLine = lineNumber;
                return false;
            } else {
                afterCr = false;
            }
        }
        ini.bytes += piece;
    }
    return true;
}

IniFileBytes load(const QString& fileName) {
    IniFileBytes ini;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    ini.exists = true;
    if (!readWithinLimit(file, ini)) {
        ini.bytes.clear();
        return ini;
    }
    const QByteArray& bytes = ini.bytes;
    const qsizetype bodyStart = bytes.startsWith(Utf8Mark) ? Utf8Mark.size() : 0;
    if (bodyStart == 0) {
        QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = check.decode(bytes); // the decoder runs when its result is taken
        ini.utf8 = !check.hasError();
    }

    bool endSeen = false;
    for (qsizetype at = bodyStart; at < bytes.size();) {
        LineBytes line{at, 0, 0};
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        line.length = end - at;
        if (end < bytes.size())
            line.endLength = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        if (!endSeen && line.endLength > 0) {
            ini.lineEnd = bytes.mid(end, line.endLength);
            endSeen = true;
        }
        ini.lines.push_back(line);
        at = line.next();
    }
    ini.texts.reserve(qsizetype(ini.lines.size()));
    for (const LineBytes& line : ini.lines) {
        const QByteArrayView text(bytes.constData() + line.start, line.length);
        ini.texts << (ini.utf8 ? QString::fromUtf8(text) : AnsiText::decode(text));
    }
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

QString valueOf(const QString& line) {
    return unquoted(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
}

QByteArray encoded(const IniFileBytes& ini, const QString& text, const QString& fileName) {
    if (ini.utf8)
        return text.toUtf8();
    try {
        return AnsiText::encode(text);
    } catch (const DbError&) {
        throw std::runtime_error(QStringLiteral("Не удалось записать в файл настроек \"%1\" строку \"%2\": "
                                                "файл в кодировке Windows-1251, в которой нет некоторых её "
                                                "символов.")
                                     .arg(fileName, text)
                                     .toStdString());
    }
}

void save(const QString& fileName, const QByteArray& bytes) {
    // A setting that silently fails to save would come back changed at the next start, so say so.
    const QString failure = replaceFile(fileName, bytes);
    if (!failure.isEmpty())
        throw std::runtime_error(QStringLiteral("Не удалось записать файл настроек \"%1\": %2")
                                     .arg(fileName, failure)
                                     .toStdString());
}

} // namespace

QString IniFileProblem(const QString& fileName) {
    const IniFileBytes ini = load(fileName);
    if (ini.longLine == 0)
        return {};
    return QStringLiteral("Файл настроек %1 не прочитан: строка %2 длиннее %3 КБ. Файл оставлен как есть, "
                          "настройки взяты по умолчанию.")
        .arg(fileName)
        .arg(ini.longLine)
        .arg(IniLineLimit / 1024);
}

QString IniReadString(const QString& section, const QString& key, const QString& fileName) {
    const IniFileBytes ini = load(fileName);
    const SectionSpan span = findSection(ini.texts, section);
    if (span.header < 0)
        return {};
    const qsizetype at = findKey(ini.texts, span, key);
    return at < 0 ? QString() : valueOf(ini.texts.at(at));
}

int IniReadInteger(const QString& section, const QString& key, int defaultValue, const QString& fileName) {
    const QString text = IniReadString(section, key, fileName);
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : -1;
}

bool IniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName) {
    const IniFileBytes ini = load(fileName);
    if (ini.longLine > 0)
        return false;
    // A line break inside a value would start a line of its own and could forge another key.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString readBack = flat;
    // The reader trims a value and strips one pair of matching quotes, as settings files from Windows
    // installations expect; a value that would lose something that way goes out in quotes of its own.
    if (unquoted(flat.trimmed()) != flat)
        flat = QLatin1Char('"') + flat + QLatin1Char('"');
    const QString entry = key.trimmed() + QLatin1Char('=') + flat;

    const QByteArray& old = ini.bytes;
    QByteArray bytes;
    const SectionSpan span = findSection(ini.texts, section);
    if (span.header < 0) {
        bytes = old;
        if (!ini.lines.empty() && ini.lines.back().endLength == 0)
            bytes += ini.lineEnd;
        bytes +=
            encoded(ini, QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), fileName) + ini.lineEnd;
        bytes += encoded(ini, entry, fileName) + ini.lineEnd;
    } else if (const qsizetype at = findKey(ini.texts, span, key); at >= 0) {
        // What the file says already is not written again: the file keeps its own spelling of it.
        if (valueOf(ini.texts.at(at)) == readBack)
            return true;
        const LineBytes& line = ini.lines[size_t(at)];
        bytes = old.left(line.start) + encoded(ini, entry, fileName) + old.mid(line.start + line.length);
    } else {
        // After the section's last non-blank line, so a blank line separating sections stays in place.
        qsizetype after = span.end - 1;
        while (after > span.header && ini.texts.at(after).trimmed().isEmpty())
            --after;
        const LineBytes& line = ini.lines[size_t(after)];
        if (line.endLength > 0) {
            bytes =
                old.left(line.next()) + encoded(ini, entry, fileName) + ini.lineEnd + old.mid(line.next());
        } else {
            // The file's last line, without a line end: it gets one, and the new line goes without.
            bytes = old + ini.lineEnd + encoded(ini, entry, fileName);
        }
    }
    save(fileName, bytes);
    return true;
}

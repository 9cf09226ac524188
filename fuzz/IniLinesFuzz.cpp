// The settings writer's promise on a file of any bytes: writing one value changes the bytes of at most
// one line of the file (or adds lines) and keeps every other byte, line ends and encoding included;
// the value then reads back; writing it again changes nothing; a file with a line over the limit, or a
// write that fails, leaves the file exactly as it was.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <data/IniFile.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

// The program's own names, in another letter case now and then, as files edited by hand have them.
const char* const kSections[] = {"DB", "UIPOS", "SKIN", "COMPORT", "GLOBAL", "PRINT", "db", "Global"};
const char* const kKeys[] = {"PathToDB", "Left", "SkinName", "COMNAME", "PrintCount", "pathtodb", "TOP"};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool validUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // the decoder runs when its result is taken
    return !decoder.hasError();
}

QString flattened(QString value) {
    return value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    FuzzInput input(data, size);
    const QString section = QString::fromLatin1(kSections[input.byte() % std::size(kSections)]);
    const QString key = QString::fromLatin1(kKeys[input.byte() % std::size(kKeys)]);
    const std::uint8_t shape = input.byte();
    const std::uint8_t where = input.byte();
    const std::string rawValue = input.text(40);
    const QString value = QString::fromUtf8(rawValue.data(), static_cast<qsizetype>(rawValue.size()));
    const std::string rest = input.rest();
    QByteArray before(rest.data(), static_cast<qsizetype>(rest.size()));
    // Now and then a line just over the limit, somewhere in the file.
    const bool overLong = shape % 16 == 0;
    if (overLong)
        before.insert(before.size() * where / 256, QByteArray(IniLineLimit + 1, 'x'));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(before) == before.size());
    }

    bool written = false;
    try {
        written = IniWriteString(section, key, value, path);
    } catch (const std::runtime_error&) {
        // Only a Windows-1251 file can refuse a value (a character it lacks); the file stays.
        FUZZ_CHECK(!validUtf8(before) && !before.startsWith("\xEF\xBB\xBF"));
        FUZZ_CHECK(fileBytes(path) == before);
        return 0;
    }
    const QByteArray after = fileBytes(path);
    if (overLong) {
        FUZZ_CHECK(!written && after == before);
        FUZZ_CHECK(IniReadString(section, key, path).isEmpty());
        FUZZ_CHECK(!IniFileProblem(path).isEmpty());
        return 0;
    }
    FUZZ_CHECK(written);
    FUZZ_CHECK(IniFileProblem(path).isEmpty());

    // The bytes that differ lie within one line of the old file: the old part between the common
    // beginning and the common end holds no line end.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray removed = before.mid(prefix, before.size() - prefix - suffix);
    FUZZ_CHECK(!removed.contains('\n') && !removed.contains('\r'));
    // A file that was UTF-8 stays UTF-8.
    if (validUtf8(before))
        FUZZ_CHECK(validUtf8(after));
    FUZZ_CHECK(after.startsWith("\xEF\xBB\xBF") == before.startsWith("\xEF\xBB\xBF"));

    FUZZ_CHECK(IniReadString(section, key, path) == flattened(value));
    FUZZ_CHECK(IniWriteString(section, key, value, path));
    FUZZ_CHECK(fileBytes(path) == after);
    return 0;
}

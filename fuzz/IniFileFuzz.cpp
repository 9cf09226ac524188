// The workstation's settings file: whatever the file held before, a value written under a key reads
// back as written (line breaks become blanks by design), and values written earlier to other keys stay.
// A file in Windows-1251 may refuse a value with a character it lacks; nothing changes then.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <data/IniFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>
#include <utility>

namespace {

const char* const kSections[] = {"DB", "UIPOS", "SKIN", "COMPORT", "GLOBAL", "PRINT"};
const char* const kKeys[] = {"PathToDB", "Left", "SkinName", "COMNAME", "PrintCount", "ComboBoxIsGross"};

QString flattened(QString value) {
    return value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    FuzzInput input(data, size);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string before = input.text(255);
        file.write(before.data(), static_cast<qint64>(before.size()));
    }
    std::map<std::pair<int, int>, QString> written;
    while (!input.empty()) {
        const int section = input.byte() % std::size(kSections);
        const int key = input.byte() % std::size(kKeys);
        const std::string raw = input.text(40);
        const QString value = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
        try {
            FUZZ_CHECK(IniWriteString(QString::fromLatin1(kSections[section]),
                                      QString::fromLatin1(kKeys[key]), value, path));
        } catch (const std::runtime_error&) {
            // A Windows-1251 file refuses a character that encoding lacks, and keeps what it had.
            continue;
        }
        written[{section, key}] = flattened(value);
        for (const auto& [where, expected] : written) {
            const QString read = IniReadString(QString::fromLatin1(kSections[where.first]),
                                               QString::fromLatin1(kKeys[where.second]), path);
            FUZZ_CHECK(read == expected);
        }
    }
    return 0;
}

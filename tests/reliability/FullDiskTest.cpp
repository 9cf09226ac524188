// Every file the workstation writes, on a disk that fills up: the earlier file stays whole and the
// failure is told, never reported as written.
#include "support/SmallFilesystem.h"

#include "data/IniFile.h"
#include "labels/Fr3Writer.h"
#include "labels/LabelTemplate.h"
#include "station/PasswordFile.h"
#include "views/GridCsv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Reads a file that cannot be opened as a fixed marker, not as empty bytes, so the before/after
// comparison also catches a file that vanished.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each writer writes version 1 or 2 of its file; the result is the failure told (empty: written).
struct Writer {
    const char* name;
    const char* fileName;
    std::function<QString(const QString& path, int version)> write;
};

// Brings throwing writers to the same convention as the rest: an empty string when the body
// returns, the exception's text otherwise. Exceptions not derived from std::exception pass
// through.
QString failureOf(const std::function<void()>& body) {
    try {
        body();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// The version changes each file's content (path suffix, 10 or 20 rows, width 59 or 60, password
// suffix), so a second write that landed would show up.
const Writer writers[] = {
    {"settings file", "settings.ini",
     [](const QString& path, int version) {
         return failureOf([&] {
             IniWriteString(QStringLiteral("DB"), QStringLiteral("PathToDB"),
                            QStringLiteral("/srv/base%1.sl3").arg(version), path);
         });
     }},
    {"CSV export", "journal.csv",
     [](const QString& path, int version) {
         GridCsv::Source source;
         source.rows = 10 * version;
         source.columns = 3;
         source.cell = [](int row, int column) {
             return QStringLiteral("ячейка %1.%2").arg(row).arg(column);
         };
         // The result of GridCsv::write is returned unchanged as the failure text.
         return GridCsv::write(source, path, {});
     }},
    {"label template", "good.fr3",
     [](const QString& path, int version) {
         QString error;
         if (!Fr3Writer::writeFile(LabelTemplate::blank(58 + version, 40), path, &error))
             return error.isEmpty() ? QStringLiteral("failed without a reason") : error;
         return QString();
     }},
    {"password file", "pgpass",
     [](const QString& path, int version) {
         return failureOf([&] {
             PasswordFile::store(
                 path, {QStringLiteral("db"), 5432, QStringLiteral("shop"), QStringLiteral("packer"), {}},
                 QStringLiteral("secret%1").arg(version));
         });
     }},
};

TEST(FullDisk, EveryWriterKeepsTheEarlierFileAndSaysItWasNotWritten) {
    SmallFilesystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    // First pass, with room on the disk: every writer must succeed and leave non-empty content.
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = disk.filePath(QString::fromLatin1(writer.fileName));
        ASSERT_EQ(writer.write(path, 1), QString());
        const QByteArray earlier = contentOf(path);
        ASSERT_FALSE(earlier.isEmpty());
    }
    // From here on, writes find the disk full.
    disk.fill();
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = disk.filePath(QString::fromLatin1(writer.fileName));
        // Read again just before this writer's attempt, so the comparison covers only its own
        // write.
        const QByteArray earlier = contentOf(path);
        // The failure must be reported as text, not as an empty success.
        EXPECT_NE(writer.write(path, 2), QString());
        // The earlier file must be unchanged, byte for byte.
        EXPECT_EQ(contentOf(path), earlier);
    }
    // No temporary file is left behind to take what little room there is.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(),
              qsizetype(std::size(writers)) + 1);
}

} // namespace

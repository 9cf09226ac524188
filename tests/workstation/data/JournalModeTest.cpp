// The write-ahead log for a station's own file: taken on a disk of this machine, refused before the file
// is touched on a network file system or for a database that is no file, and given back to the rollback
// journal when the setting goes.
#include "RecordingHost.h"

#include "data/DbError.h"
#include "data/SqliteDatabase.h"
#include "data/SqliteJournal.h"
#include "data/TTSqlBD.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/magic.h>

namespace {

// The data store with the file-system probe in reach, so a network share needs no mount: files in the
// folder "share" lie on a file system of the given type, others on ext4.
class JournalStore : public TTSqlBD {
public:
    void seeShareAs(qint64 type) {
        db.setFileSystemProbe([type](const QString& path) {
            return std::optional<qint64>(path.contains(QLatin1String("/share/")) ? type : EXT4_SUPER_MAGIC);
        });
    }
    void waitForLocksUpTo(int milliseconds) { db.setBusyTimeout(milliseconds); }
    QString boxes() { return db.query(QStringLiteral("SELECT COUNT(*) FROM tblBox")).value(0, 0); }
};

DatabaseEngineSettings withJournal(DatabaseEngineSettings::Journal journal) {
    DatabaseEngineSettings settings;
    settings.journal = journal;
    return settings;
}

QString journalModeOf(const QString& path) {
    SqliteDatabase db;
    db.open(path);
    return db.query(QStringLiteral("PRAGMA journal_mode")).value(0, 0);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class JournalModeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingHost host;
    JournalStore store;

    void SetUp() override { store.setHost(&host); }
    QString newPath(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
    QString newDatabase(const char* name) {
        TTSqlBD maker;
        maker.CreateClearBD(newPath(name));
        return newPath(name);
    }
};

struct FileSystemCase {
    const char* name;
    qint64 type;
    const char* refusedAs; // null: the log is taken
};

class JournalOnFileSystem : public JournalModeTest, public ::testing::WithParamInterface<FileSystemCase> {};

TEST_P(JournalOnFileSystem, NetworkSharesAreRefusedBeforeTheFileIsTouched) {
    const QString previous = newDatabase("previous.sl3");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("share")));
    const QString station = newDatabase("share/station.sl3");
    store.OpenBD(previous);
    const QByteArray before = bytesOf(station);

    store.setEngineSettings(withJournal(DatabaseEngineSettings::Journal::Wal));
    store.seeShareAs(GetParam().type);
    if (!GetParam().refusedAs) {
        store.OpenBD(station);
        EXPECT_EQ(store.getVersionDB(), 7);
        EXPECT_EQ(journalModeOf(station), QStringLiteral("wal"));
        return;
    }
    try {
        store.OpenBD(station);
        FAIL() << "opened in the log's mode on " << GetParam().refusedAs;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.shownText().contains(QLatin1String(GetParam().refusedAs)))
            << e.shownText().toStdString();
        EXPECT_TRUE(e.shownText().contains(QLatin1String("Journal=wal"))) << e.shownText().toStdString();
        EXPECT_TRUE(e.shownText().contains(station)) << e.shownText().toStdString();
    }
    EXPECT_EQ(store.GetActivBase(), previous) << "the database open before stays active";
    EXPECT_EQ(host.writtenPaths.last(), previous);
    EXPECT_EQ(bytesOf(station), before);
    EXPECT_FALSE(QFile::exists(station + QStringLiteral("-wal")));
    // A missing file on a share is not made either.
    EXPECT_THROW(store.CreateClearBD(newPath("share/new.sl3")), DbError);
    EXPECT_FALSE(QFile::exists(newPath("share/new.sl3")));
    EXPECT_EQ(store.GetActivBase(), previous);
}

INSTANTIATE_TEST_SUITE_P(Types, JournalOnFileSystem,
                         ::testing::Values(FileSystemCase{"nfs", NFS_SUPER_MAGIC, "NFS"},
                                           FileSystemCase{"smb", SMB_SUPER_MAGIC, "SMB"},
                                           FileSystemCase{"cifs", CIFS_SUPER_MAGIC, "CIFS"},
                                           FileSystemCase{"smb2", SMB2_SUPER_MAGIC, "SMB2"},
                                           FileSystemCase{"ext4", EXT4_SUPER_MAGIC, nullptr},
                                           FileSystemCase{"tmpfs", TMPFS_MAGIC, nullptr},
                                           FileSystemCase{"btrfs", BTRFS_SUPER_MAGIC, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalModeTest, DatabasesThatAreNoFileAreRefused) {
    store.setEngineSettings(withJournal(DatabaseEngineSettings::Journal::Wal));
    for (const QString& name : {QStringLiteral(":memory:"), QString()}) {
        try {
            store.OpenBD(name);
            FAIL() << "opened " << name.toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.shownText().contains(QString::fromUtf8("не файл"))) << e.shownText().toStdString();
        }
        EXPECT_FALSE(store.IsOpen());
    }
}

// The real statfs of this machine's disks: the temporary folder and, where there is one, tmpfs.
TEST_F(JournalModeTest, LocalDisksTakeTheLogAndTheFileAloneHoldsEverythingOnceClosed) {
    QStringList folders{dir.path()};
    QTemporaryDir inMemory(QStringLiteral("/dev/shm/journal-XXXXXX"));
    if (inMemory.isValid()) {
        folders << inMemory.path();
        EXPECT_EQ(SqliteJournal::fileSystemType(inMemory.filePath(QStringLiteral("not-yet.sl3"))),
                  std::optional<qint64>(TMPFS_MAGIC));
    }
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral("station.sl3"));
        {
            TTSqlBD station;
            station.setHost(&host);
            station.setEngineSettings(withJournal(DatabaseEngineSettings::Journal::Wal));
            station.CreateClearBD(path);
            station.createBox(QStringLiteral("1"));
            EXPECT_EQ(journalModeOf(path), QStringLiteral("wal")) << folder.toStdString();
            EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
            // Another connection sees the commit at once, as the journal's read-ahead and the other pages do.
            const std::unique_ptr<SqlDatabase> second = station.openSecondConnection();
            EXPECT_EQ(second->query(QStringLiteral("SELECT COUNT(*) FROM tblBox")).value(0, 0), u"1");
        }
        // Closed, the log is written into the file: a copy of the file alone is the whole database.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << folder.toStdString();
        const QString copy = path + QStringLiteral(".copy");
        ASSERT_TRUE(QFile::copy(path, copy));
        SqliteDatabase copied;
        copied.open(copy);
        EXPECT_EQ(copied.query(QStringLiteral("SELECT COUNT(*) FROM tblBox")).value(0, 0), u"1");
    }
}

TEST_F(JournalModeTest, WithoutTheSettingTheFileReturnsToTheRollbackJournal) {
    const QString path = newPath("station.sl3");
    store.setEngineSettings(withJournal(DatabaseEngineSettings::Journal::Wal));
    store.CreateClearBD(path);
    store.createBox(QStringLiteral("1"));
    store.OpenBD(newDatabase("elsewhere.sl3"));
    // Another connection holds the file open: its mode cannot change under it, and the station works on.
    SqliteDatabase other;
    other.open(path);
    other.query(QStringLiteral("SELECT COUNT(*) FROM tblBox"));

    JournalStore shared;
    shared.waitForLocksUpTo(50);
    shared.OpenBD(path);
    EXPECT_EQ(shared.boxes(), u"1");
    EXPECT_EQ(journalModeOf(path), QStringLiteral("wal"));
    other.close();
    shared.OpenBD(path);
    EXPECT_EQ(journalModeOf(path), QStringLiteral("delete"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(shared.boxes(), u"1");
}

} // namespace

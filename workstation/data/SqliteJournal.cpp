#include "SqliteJournal.h"

#include "DbError.h"
#include "SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

const QString SettingLine = QStringLiteral("Journal=wal в разделе [DB] файла settings.ini");

[[noreturn]] void refuse(const QString& line) {
    throw DbError(line, DbError::Cause::CannotOpen, line);
}

bool switchMode(SqliteDatabase& db, const QString& mode) {
    try {
        return db.query(QStringLiteral("PRAGMA journal_mode = ") + mode)
                   .value(0, 0)
                   .compare(mode, Qt::CaseInsensitive) == 0;
    } catch (const DbError& e) {
        // Another connection keeps the file open: it stays in its mode, durable either way, and the next
        // open tries again.
        if (e.cause() == DbError::Cause::Busy)
            return false;
        throw;
    }
}

} // namespace

std::optional<qint64> SqliteJournal::fileSystemType(const QString& path) {
    const QFileInfo file(path);
    const QString existing = file.exists() ? file.filePath() : file.absolutePath();
    struct statfs facts {};
    if (::statfs(QFile::encodeName(existing).constData(), &facts) != 0)
        return std::nullopt;
    // f_type is signed on some architectures: the magic numbers are its 32 bits.
    return qint64(quint32(facts.f_type));
}

QString SqliteJournal::networkFileSystemName(qint64 type) {
    switch (type) {
    case NFS_SUPER_MAGIC:
        return QStringLiteral("NFS");
    case SMB_SUPER_MAGIC:
        return QStringLiteral("SMB");
    case CIFS_SUPER_MAGIC:
        return QStringLiteral("CIFS");
    case SMB2_SUPER_MAGIC:
        return QStringLiteral("SMB2");
    default:
        return {};
    }
}

void SqliteJournal::refuseWhereUnsafe(const QString& path, DatabaseEngineSettings::Journal journal,
                                      const FileSystemProbe& probe) {
    if (journal != DatabaseEngineSettings::Journal::Wal)
        return;
    // The engine keeps such a database in memory whatever the setting says: the setting names a mistake.
    if (path.isEmpty() || path == u":memory:")
        refuse(QStringLiteral("Журнал WAL (%1) возможен только для файла базы данных на диске этого "
                              "компьютера, а база данных «%2» — не файл.")
                   .arg(SettingLine, path));
    const std::optional<qint64> type = probe ? probe(path) : fileSystemType(path);
    const QString network = type ? networkFileSystemName(*type) : QString();
    if (!network.isEmpty())
        refuse(QStringLiteral("Файл базы данных «%1» лежит в сетевой папке (%2), а журнал WAL (%3) работает "
                              "только с файлом на диске этого компьютера: станции, открывающие файл по "
                              "сети, могли бы испортить базу. Уберите эту строку из настроек или перенесите "
                              "файл на локальный диск. База данных не открыта.")
                   .arg(path, network, SettingLine));
}

void SqliteJournal::apply(SqliteDatabase& db, DatabaseEngineSettings::Journal journal) {
    if (journal == DatabaseEngineSettings::Journal::Wal) {
        // Synced at every commit, so a press once stored stays stored when the power goes.
        switchMode(db, QStringLiteral("wal"));
        db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        return;
    }
    // The log's mode is kept in the file: a station told to share it again returns it to the journal
    // stations on other machines can use.
    if (db.query(QStringLiteral("PRAGMA journal_mode")).value(0, 0).compare(u"wal", Qt::CaseInsensitive) == 0)
        switchMode(db, QStringLiteral("delete"));
}

void SqliteJournal::removeDatabaseFile(const QString& databasePath) {
    for (const QString& file : {databasePath, databasePath + QStringLiteral("-journal"),
                                databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm")})
        QFile::remove(file);
}

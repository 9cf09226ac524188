#pragma once

#include "DatabaseEngineSettings.h"

#include <QString>

#include <functional>
#include <optional>

class SqliteDatabase;

// How the station's database file keeps its journal. The rollback journal (the default) works for a file
// that several stations share over the network; the write-ahead log syncs once per commit instead of
// several times, but needs memory shared by every process that opens the file, so it is for a file on a
// disk of this machine that only this machine opens.
namespace SqliteJournal {

// The statfs type of the file system holding path (the file when it is there, else its folder); none
// when it cannot be read, which leaves the verdict to the open that follows.
using FileSystemProbe = std::function<std::optional<qint64>(const QString& path)>;
std::optional<qint64> fileSystemType(const QString& path);

// The name of a network file system of that statfs type (NFS, SMB, CIFS, SMB2), empty for any other.
QString networkFileSystemName(qint64 type);

// Throws DbError with the operator's line when the write-ahead log is asked for where it cannot work:
// a file on a network file system, or a database that is no file at all (an empty name, ":memory:").
// Runs before the file is opened, so a refused file is left as it was.
void refuseWhereUnsafe(const QString& path, DatabaseEngineSettings::Journal journal,
                       const FileSystemProbe& probe);

// Puts the opened file into the chosen mode: the write-ahead log with a sync at every commit, or back to
// the rollback journal when the file was left in the log's mode. A file other connections hold open keeps
// its mode until the next open; both modes are durable.
void apply(SqliteDatabase& db, DatabaseEngineSettings::Journal journal);

// Removes a database file with the files the engine keeps beside it (rollback journal, write-ahead log,
// its shared memory): one left behind would be replayed into the next file made under the name.
void removeDatabaseFile(const QString& databasePath);

} // namespace SqliteJournal

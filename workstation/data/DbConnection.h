#pragma once

#include "DatabaseEngineSettings.h"
#include "SqlDatabase.h"
#include "SqliteJournal.h"

#include <memory>

// The data store's connection, to a file or to a server: the operations run on it whichever engine is
// behind it. It keeps the waiting settings of the window, so they hold for every connection made later.
class DbConnection final : public SqlDatabase {
public:
    DbConnection();
    ~DbConnection() override;

    // Opens the database file (made when missing), closing what was open, in the journal mode chosen;
    // a mode the file's place cannot take is refused before the file is touched (SqliteJournal).
    void open(const QString& path);
    void setJournal(DatabaseEngineSettings::Journal chosen) { journal = chosen; }
    // Tells the file system a path lies on; statfs when not set.
    void setFileSystemProbe(SqliteJournal::FileSystemProbe probe) { fileSystemProbe = std::move(probe); }
    // Connects to a database on a server (PostgresDatabase::open), then closes what was open; a failed
    // connection leaves it open.
    void openServer(const QString& connection, int statementTimeoutSeconds);
    bool isServer() const { return server; }
    // The file's path; empty on a server.
    QString path() const;

    void close() override { active->close(); }
    bool isOpen() const override { return active->isOpen(); }
    QString description() const override { return active->description(); }
    const SqlDialect& dialect() const override { return active->dialect(); }
    void setBusyTimeout(int milliseconds) override;
    int busyTimeout() const { return busyTimeoutMs; }
    void setLockWaitObserver(std::function<void(const LockWait&)> observer) override;
    void setProgressHandler(std::function<bool()> handler) override {
        active->setProgressHandler(std::move(handler));
    }
    void exec(const QString& sql, const SqlParams& params = {}) override { active->exec(sql, params); }
    QueryResult query(const QString& sql, const SqlParams& params = {}) override {
        return active->query(sql, params);
    }
    void forEachRow(const QString& sql, const SqlParams& params,
                    const std::function<void(const RawRow&)>& onRow) override {
        active->forEachRow(sql, params, onRow);
    }
    qint64 lastInsertRowId() const override { return active->lastInsertRowId(); }
    bool tableExists(const QString& name) override { return active->tableExists(name); }
    void begin() override { active->begin(); }
    void commit() override { active->commit(); }
    void rollback() override { active->rollback(); }
    bool inTransaction() const override { return active->inTransaction(); }

private:
    std::unique_ptr<SqlDatabase> active;
    bool server = false;
    int busyTimeoutMs = defaultBusyTimeoutMs;
    DatabaseEngineSettings::Journal journal = DatabaseEngineSettings::Journal::Rollback;
    SqliteJournal::FileSystemProbe fileSystemProbe;
    std::function<void(const LockWait&)> lockWaitObserver;
};

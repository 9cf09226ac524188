#pragma once

#include "SqlDatabase.h"

#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class StatementCache;
struct FailureLines;

// The connection to a packing database file, the embedded store of a single workstation (the default).
class SqliteDatabase final : public SqlDatabase {
public:
    SqliteDatabase();
    ~SqliteDatabase() override;

    // Whether open makes a file that is not there. A database the settings or a second connection name
    // must exist: made anew, an unmounted share's path would get an empty database of its own.
    enum class Creation { Allowed, ExistingOnly };
    void open(const QString& path, Creation creation = Creation::Allowed);
    void close() override;
    // A file deleted, replaced or out of reach (a share gone) while open: the statements after the
    // failure find it again by its path, outside a transaction, and never make an empty file there.
    bool reopenPending() const { return fileLost; }
    bool isOpen() const override { return handle != nullptr; }
    QString path() const { return openPath; }
    QString description() const override { return openPath; }
    const SqlDialect& dialect() const override;

    // While another workstation of ours prepares the file (its marker beside the file is alive), the
    // wait goes on beyond this time, for as long as the preparation does.
    void setBusyTimeout(int milliseconds) override;
    void setLockWaitObserver(std::function<void(const LockWait&)> observer) override;
    void setProgressHandler(std::function<bool()> handler) override;

    void exec(const QString& sql, const SqlParams& params = {}) override;
    QueryResult query(const QString& sql, const SqlParams& params = {}) override;
    void forEachRow(const QString& sql, const SqlParams& params,
                    const std::function<void(const RawRow&)>& onRow) override;
    qint64 lastInsertRowId() const override;
    bool tableExists(const QString& name) override;
    // "ATTACH '<path>' AS <alias>": the path is quoted into the statement, which alone goes to the
    // engine as UTF-8, because the engine takes file names in UTF-8 (a Cyrillic folder name in
    // Windows-1251 would name another, empty file).
    void attach(const QString& path, const QString& alias);

    // Takes the write lock at once (waiting for it as any statement does), so reads inside the
    // transaction see what no other connection can change before the commit.
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return transactionOpen; }

    // The file beside a database whose presence says that a workstation prepares it for work.
    static QString preparingMarkerPath(const QString& databasePath);

private:
    static int onBusy(void* self, int count);
    int waitForLock(int count);
    void endLockWait();
    static int onProgress(void* self);
    template <typename OnStatement, typename OnRow, typename OnDone>
    void run(const QString& sql, const QByteArray* text, const SqlParams& params, const FailureLines& lines,
             OnStatement onStatement, OnRow onRow, OnDone onDone);
    template <typename OnStatement, typename OnRow, typename OnDone>
    void runOnce(const QString& sql, const QByteArray* text, const SqlParams& params,
                 const FailureLines& lines, OnStatement onStatement, OnRow onRow, OnDone onDone);
    void openHandle(const QString& path, int flags);
    void reopenIfLost();

    sqlite3* handle = nullptr;
    QString openPath;
    std::unique_ptr<StatementCache> statements;
    bool transactionOpen = false;
    bool fileLost = false;
    int busyTimeoutMs = defaultBusyTimeoutMs;
    std::function<void(const LockWait&)> lockWaitObserver;
    std::function<bool()> progressHandler;

    // The wait under way: when it began, what was last told, and what the marker beside the file said.
    using Clock = std::chrono::steady_clock;
    struct Wait {
        Clock::time_point start;
        Clock::time_point nextTell;
        Clock::time_point nextMarkerLook;
        Clock::time_point markerChanged;
        QByteArray markerText;
        bool markerSeen = false;
        bool told = false;
        LockWait state;
    } wait;
};

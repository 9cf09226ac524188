#pragma once

#include "QueryResult.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class StatementCache;
struct FailureLines;

// A bound statement parameter. Texts are bound as Windows-1251 bytes, so the column's affinity stores
// exactly what the same literal in the statement text would (a text '25' in a real column is 25.0).
using SqlValue = std::variant<std::monostate, qint64, double, QString>;
using SqlParams = std::vector<SqlValue>;

// A wait for another connection's lock, as the connection's observer sees it.
struct LockWait {
    // False once the statement that waited has gone on (or given up): the status line is cleared.
    bool waiting = false;
    int elapsedMs = 0;
    // Another workstation of ours is preparing the file for work (indexes, totals): the wait lasts as
    // long as it does. Its progress in percent, -1 when it has not said.
    bool othersPreparing = false;
    int othersPercent = -1;
};

// One row of a statement as the engine holds it, for readers that keep values raw and make texts later.
class RawRow {
public:
    enum class Kind { Null, Integer, Real, Text };
    explicit RawRow(sqlite3_stmt* stmt)
        : stmt(stmt) {}
    int columnCount() const;
    Kind kind(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The stored bytes of a text (Windows-1251); also what a number or a blob reads as text.
    QByteArrayView bytes(int column) const;
    // The column's declared type as the engine reports it; empty for an expression.
    QByteArrayView declaredType(int column) const;

private:
    sqlite3_stmt* stmt;
};

// The one connection of the data store. Statements use "?" placeholders; every failure throws DbError
// with the data layer's texts. Statements are prepared once per connection and kept for the next call
// with the same text.
class SqlDatabase {
public:
    SqlDatabase();
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    void open(const QString& path);
    void close(); // an open transaction is rolled back first
    // How long a statement waits for another connection's lock before it fails as busy; applies to
    // this connection and to the ones opened later.
    // While another workstation of ours prepares the file (its marker beside the file is alive), the
    // wait goes on beyond this time, for as long as the preparation does.
    void setBusyTimeout(int milliseconds);
    static constexpr int defaultBusyTimeoutMs = 5000;
    // Told about a wait for another connection's lock once it has lasted a moment, about every quarter of
    // a second while it lasts, and once when it is over. It runs inside the engine's call: it may paint,
    // but must not touch this connection or let window events run.
    void setLockWaitObserver(std::function<void(const LockWait&)> observer);
    // Called about every tenth of a second of work inside one statement (a long index build); returning
    // false interrupts the statement. Empty: none.
    void setProgressHandler(std::function<bool()> handler);
    bool isOpen() const { return handle != nullptr; }
    QString path() const { return openPath; }

    void exec(const QString& sql, const SqlParams& params = {});
    QueryResult query(const QString& sql, const SqlParams& params = {});
    // Hands each row of the statement to onRow as the engine holds it, converting nothing.
    void forEachRow(const QString& sql, const SqlParams& params,
                    const std::function<void(const RawRow&)>& onRow);
    qint64 lastInsertRowId() const;
    // One write in a transaction of its own, rolled back on failure; returns the connection's last inserted
    // row number, which the write operations hand back to their callers (also after an UPDATE).
    qint64 writeInTransaction(const QString& sql, const SqlParams& params);
    bool tableExists(const QString& name);
    // "ATTACH '<path>' AS <alias>": the path is quoted into the statement, which alone goes to the
    // engine as UTF-8, because the engine takes file names in UTF-8 (a Cyrillic folder name in
    // Windows-1251 would name another, empty file).
    void attach(const QString& path, const QString& alias);

    // Begins a write transaction: it takes the write lock at once (waiting for it as any statement
    // does), so reads inside it see what no other connection can change before the commit. Throws
    // "Transaction already open" when one is open.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return transactionOpen; }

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

    sqlite3* handle = nullptr;
    QString openPath;
    std::unique_ptr<StatementCache> statements;
    bool transactionOpen = false;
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

// Begins on construction; rolls back on destruction unless committed. Never throws from the destructor.
class Transaction {
public:
    explicit Transaction(SqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    SqlDatabase& db;
    bool done = false;
};

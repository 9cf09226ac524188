#pragma once

#include "QueryResult.h"

#include <QString>

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

struct sqlite3;

// A bound statement parameter. Texts are bound as Windows-1251 bytes, so the column's affinity stores
// exactly what the same literal in the statement text would (a text '25' in a real column is 25.0).
using SqlValue = std::variant<std::monostate, qint64, double, QString>;
using SqlParams = std::vector<SqlValue>;

// The one connection of the data store. Statements use "?" placeholders; every failure throws DbError
// with the data layer's texts.
class SqlDatabase {
public:
    SqlDatabase() = default;
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    void open(const QString& path);
    void close(); // an open transaction is rolled back first
    // How long a statement waits for another connection's lock before it fails as busy; applies to
    // this connection and to the ones opened later.
    void setBusyTimeout(int milliseconds);
    static constexpr int defaultBusyTimeoutMs = 5000;
    // Called about every BusyPollMs while a statement waits for another connection's lock (true), and
    // once when that wait is over (false), so the window can say so and stay alive. Any use of this
    // connection from inside the call fails as busy: the engine's connection is in the middle of the
    // waiting statement.
    using BusyWaiter = std::function<void(bool waiting)>;
    void setBusyWaiter(BusyWaiter waiter) { busyWaiter = std::move(waiter); }
    static constexpr int BusyPollMs = 20;
    bool isOpen() const { return handle != nullptr; }

    void exec(const QString& sql, const SqlParams& params = {});
    QueryResult query(const QString& sql, const SqlParams& params = {});
    qint64 lastInsertRowId() const;
    // One write in a transaction of its own, rolled back on failure; returns the connection's last inserted
    // row number, which the write operations hand back to their callers (also after an UPDATE).
    qint64 writeInTransaction(const QString& sql, const SqlParams& params);
    bool tableExists(const QString& name);
    // "ATTACH '<path>' AS <alias>": the path is quoted into the statement, which alone goes to the
    // engine as UTF-8, because the engine takes file names in UTF-8 (a Cyrillic folder name in
    // Windows-1251 would name another, empty file).
    void attach(const QString& path, const QString& alias);

    void begin(); // throws "Transaction already open" when one is open
    void commit();
    void rollback();
    bool inTransaction() const { return transactionOpen; }

private:
    static int onBusy(void* self, int attempt);
    // The handle for a new statement; throws while a statement waits for a lock or when none is open.
    sqlite3* usableHandle() const;
    // Ends a lock wait that a statement went through, whatever became of the statement.
    struct WaitScope {
        SqlDatabase& db;
        ~WaitScope();
    };

    sqlite3* handle = nullptr;
    bool transactionOpen = false;
    int busyTimeoutMs = defaultBusyTimeoutMs;
    BusyWaiter busyWaiter;
    bool waitingForLock = false;
    QElapsedTimer lockWait;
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

#pragma once

#include "QueryResult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <variant>
#include <vector>

class SqlDialect;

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
    virtual int columnCount() const = 0;
    virtual Kind kind(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // A text's bytes in Windows-1251, whatever the engine keeps; also what a number reads as text.
    virtual QByteArrayView bytes(int column) const = 0;
    // The column's declared type as the engine reports it; empty for an expression.
    virtual QByteArrayView declaredType(int column) const = 0;
    // The value as a parameter that writes it again unchanged, into either engine.
    SqlValue value(int column) const;

protected:
    ~RawRow() = default;
};

// The one connection of the data store, to a database file or to a database server. Statements use "?"
// placeholders; every failure throws DbError with the data layer's texts. Statements are prepared once
// per connection and kept for the next call with the same text. Values read come back as the same texts
// on every engine: integers as integers, reals in their engine-independent form, dates as day serials.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    virtual void close() = 0; // an open transaction is rolled back first
    virtual bool isOpen() const = 0;
    // Where the data lives, as the operator is shown it: a file's path, or the server, its database and
    // user (never a password).
    virtual QString description() const = 0;
    // The statements that differ between the engines.
    virtual const SqlDialect& dialect() const = 0;

    // How long a statement waits for another connection's lock before it fails as busy; applies to
    // this connection and to the ones opened later.
    virtual void setBusyTimeout(int milliseconds) = 0;
    static constexpr int defaultBusyTimeoutMs = 5000;
    // Told about a wait for another connection's lock once it has lasted a moment, about every quarter of
    // a second while it lasts, and once when it is over. It runs inside the engine's call: it may paint,
    // but must not touch this connection or let window events run.
    virtual void setLockWaitObserver(std::function<void(const LockWait&)> observer) = 0;
    // Called about every tenth of a second of work inside one statement (a long index build); returning
    // false interrupts the statement. Empty: none. An engine that cannot tell ignores it.
    virtual void setProgressHandler(std::function<bool()> handler) = 0;

    virtual void exec(const QString& sql, const SqlParams& params = {}) = 0;
    virtual QueryResult query(const QString& sql, const SqlParams& params = {}) = 0;
    // Hands each row of the statement to onRow as the engine holds it, converting nothing.
    virtual void forEachRow(const QString& sql, const SqlParams& params,
                            const std::function<void(const RawRow&)>& onRow) = 0;
    // Runs the statement once for each set of parameters in turn, handing the rows to onRow and then the
    // set's index to afterEach, which ends the reading by answering false. An engine may run the next
    // statement while the rows of one are being handed over; each is a statement of its own, so no lock
    // or snapshot is held from one to the next. By default one forEachRow after another.
    virtual void forEachRowOfEach(const QString& sql, const std::vector<SqlParams>& each,
                                  const std::function<void(const RawRow&)>& onRow,
                                  const std::function<bool(size_t)>& afterEach);
    // The row number the connection's last INSERT gave its table's fId (kept across other statements).
    virtual qint64 lastInsertRowId() const = 0;
    // One write in a transaction of its own, rolled back on failure; returns the connection's last inserted
    // row number, which the write operations hand back to their callers (also after an UPDATE).
    qint64 writeInTransaction(const QString& sql, const SqlParams& params);
    virtual bool tableExists(const QString& name) = 0;

    // Begins a write transaction. Reads inside it see what no other connection can change before the
    // commit where the engine locks the whole database (a file); on a server the numbered scopes are
    // locked through the dialect. Throws "Transaction already open" when one is open.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

protected:
    SqlDatabase() = default;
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

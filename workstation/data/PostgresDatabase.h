#pragma once

#include "SqlDatabase.h"

#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The connection to a packing database on a PostgreSQL server, shared by many workstations. Statements
// are the same as for the file: "?" placeholders are turned into the server's numbered ones once per
// text and prepared once per connection. A connection lost between statements is made again by the
// next statement; one lost inside a transaction fails it, and the server keeps nothing of it. One lost
// while the server commits is settled by asking the server how the transaction ended. A connection string
// may name several servers (host=a,b … target_session_attrs=read-write): each new connection takes the
// one that accepts writes, so a standby promoted after the primary is lost is found by itself.
class PostgresDatabase final : public SqlDatabase {
public:
    PostgresDatabase();
    ~PostgresDatabase() override;

    // Connects with a libpq connection string ("host=… port=… dbname=… user=… sslmode=…") or
    // "service=name"; the password comes from libpq's password or service file. A statement running
    // longer than statementTimeoutSeconds is cancelled (0: no limit). Throws DbError: one Russian line
    // and the server's reason.
    void open(const QString& connection, int statementTimeoutSeconds = 10);
    void close() override;
    bool isOpen() const override { return conn != nullptr; }
    // "PostgreSQL: host:port/database (user)".
    QString description() const override;
    const SqlDialect& dialect() const override;

    // Every wait on the server, for a lock included, is bounded by the statement timeout instead.
    void setBusyTimeout(int) override {}
    void setLockWaitObserver(std::function<void(const LockWait&)>) override {}
    void setProgressHandler(std::function<bool()>) override {}

    void exec(const QString& sql, const SqlParams& params = {}) override;
    QueryResult query(const QString& sql, const SqlParams& params = {}) override;
    void forEachRow(const QString& sql, const SqlParams& params,
                    const std::function<void(const RawRow&)>& onRow) override;
    // Sends the next statement before handing over the rows of one, so the server reads the next day of a
    // journal while this one is turned into rows.
    void forEachRowOfEach(const QString& sql, const std::vector<SqlParams>& each,
                          const std::function<void(const RawRow&)>& onRow,
                          const std::function<bool(size_t)>& afterEach) override;
    qint64 lastInsertRowId() const override { return lastRowId; }
    bool tableExists(const QString& name) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return transactionOpen; }

    // For a connection that LISTENs: the socket to watch for the server's messages (-1 when closed), and
    // the notifications they brought, read without waiting. Throws DbError when the connection is lost.
    int socket() const;
    int takeNotifications();

    // One of the statements of a text, as the server runs it.
    struct Piece;
    struct Column;

private:
    struct Text;
    Text& textOf(const QString& sql);
    void prepare(Piece& piece, const QString& sql);
    void learnColumns(Piece& piece, const PGresult* result);
    QByteArray declaredType(unsigned table, int column);
    template <typename OnResult>
    void run(const QString& sql, const SqlParams& params, const QString& firstLine, OnResult onResult);
    void reconnect();
    void startSession();
    // After the connection was lost during COMMIT: true when the server committed the transaction of that
    // number, false when it did not; throws DbError when the server does not say so in time.
    bool committedAfterLoss(const QString& transaction);
    // The committed transaction of that number is the lost one: it wrote the row it inserted first.
    bool holdsInsertedRow(const QString& transaction);
    QString serverList() const;
    [[noreturn]] void failConnection(const QString& sql);

    PGconn* conn = nullptr;
    int statementTimeoutMs = 10000;
    // Bumped on every new session: statements prepared in an earlier one are prepared again.
    int session = 0;
    int nextName = 0;
    std::unordered_map<QString, std::unique_ptr<Text>> texts;
    QHash<quint64, QByteArray> declaredTypes;
    bool transactionOpen = false;
    qint64 lastRowId = 0;
    // The first row the open transaction inserted (table and fId), to recognise the transaction by.
    struct InsertedRow {
        QByteArray table;
        qint64 id = 0;
    } insertedRow;
};

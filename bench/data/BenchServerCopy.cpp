/*
 * Copies a SQLite file into an empty PostgreSQL database with libpq. Inside one transaction,
 * copyToServer runs the dialect's preamble, then for each table its CREATE statement and a COPY of
 * the file's rows, then the statements meant for after the tables. It then commits and vacuums.
 * copyTable takes the column list from the file's own table, so the server table must accept those
 * names. Rows are streamed in COPY's text form in chunks of about a megabyte.
 */
#include "BenchServerCopy.h"

#include "data/AnsiText.h"
#include "data/SqlDialect.h"
#include "data/SqliteDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Lets unique_ptr call PQfinish, so the connection is closed on every way out, throws included.
struct Finish {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, Finish>;

[[noreturn]] void fail(PGconn* conn, const QString& what) {
    throw std::runtime_error(what.toStdString() + ": " + PQerrorMessage(conn));
}

// Runs one statement and checks that it ended as expected (a COPY waits for its rows).
void run(PGconn* conn, const QString& sql, ExecStatusType expected = PGRES_COMMAND_OK) {
    PGresult* result = PQexec(conn, sql.toUtf8().constData());
    // The status is read before PQclear frees the result.
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    // A statement that returns rows also counts as success when a plain command is expected.
    if (status != expected && !(expected == PGRES_COMMAND_OK && status == PGRES_TUPLES_OK))
        fail(conn, sql);
}

template <typename Number> void appendNumber(QByteArray& out, Number value) {
    // There is room for the shortest text form of any 64-bit integer or double.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end - text);
}

// COPY's text form of a value: \N for none; in texts, the backslash and the characters that end a field
// or a row are escaped.
void appendValue(QByteArray& out, const RawRow& row, int column) {
    switch (row.kind(column)) {
    case RawRow::Kind::Null:
        out += "\\N";
        return;
    case RawRow::Kind::Integer:
        appendNumber(out, row.integer(column));
        return;
    case RawRow::Kind::Real:
        appendNumber(out, row.real(column));
        return;
    case RawRow::Kind::Text:
        break;
    }
    // Texts are decoded from the file's encoding and sent as UTF-8, the client encoding
    // copyToServer sets.
    for (const char c : AnsiText::decode(row.bytes(column)).toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void copyTable(SqliteDatabase& file, PGconn* conn, const QString& table) {
    QStringList columns;
    const QueryResult info = file.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (int row = 0; row < info.rowCount(); ++row)
        columns << info.value(row, QStringLiteral("name"));
    const QString list = columns.join(u',');
    // The same column list goes into the SELECT below, so the fields arrive in the order COPY
    // expects.
    run(conn, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, list), PGRES_COPY_IN);
    QByteArray buffer;
    const auto send = [&] {
        if (PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
            fail(conn, QStringLiteral("COPY %1").arg(table));
        buffer.clear();
    };
    // ORDER BY rowid sends the rows in the file's own order.
    file.forEachRow(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(list, table), {},
                    [&](const RawRow& row) {
                        for (int c = 0; c < row.columnCount(); ++c) {
                            if (c > 0)
                                buffer += '\t';
                            appendValue(buffer, row, c);
                        }
                        buffer += '\n';
                        // A chunk is sent once it passes 1 << 20 = 1,048,576 bytes.
                        if (buffer.size() > (1 << 20))
                            send();
                    });
    // Sends what is left; with no rows this is an empty send.
    send();
    if (PQputCopyEnd(conn, nullptr) != 1)
        fail(conn, QStringLiteral("COPY %1").arg(table));
    bool copied = true;
    // Every result must be read until none is left before the connection takes another command;
    // any result that is not a plain success fails the copy.
    while (PGresult* result = PQgetResult(conn)) {
        copied = copied && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!copied)
        fail(conn, QStringLiteral("COPY %1").arg(table));
}

} // namespace

void copyToServer(const QString& filePath, const QString& connection) {
    SqliteDatabase file;
    file.open(filePath);
    const Connection conn(PQconnectdb(connection.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK || PQsetClientEncoding(conn.get(), "UTF8") != 0)
        fail(conn.get(), connection);
    const SqlDialect& dialect = postgresDialect();
    run(conn.get(), QStringLiteral("BEGIN"));
    for (const QString& statement : dialect.schemaPreamble())
        run(conn.get(), statement);
    for (const TableSchema& table : dialect.tables()) {
        run(conn.get(), table.createStatement);
        copyTable(file, conn.get(), table.name);
    }
    for (const QString& statement : dialect.schemaAfterTables())
        run(conn.get(), statement);
    run(conn.get(), QStringLiteral("COMMIT"));
    // VACUUM cannot run inside a transaction block, so it comes after COMMIT.
    run(conn.get(), QStringLiteral("VACUUM ANALYZE"));
}

#include "SqlDatabase.h"

#include "AnsiText.h"
#include "DbError.h"
#include "NumberText.h"
#include "QuoteSqlText.h"

#include <sqlite3.h>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The first lines of the data layer's error texts, by where the statement failed.
struct FailureLines {
    QString prepare;
    QString step;
    QString busy;
};
const FailureLines execLines{QStringLiteral("Error executing SQL"),
                             QStringLiteral("Error executing SQL statement"),
                             QStringLiteral("Error executing SQL statement")};
// A locked database stops a query at its first step as often as at its preparation; both read as the
// preparation failing, since nothing was retrieved either way.
const FailureLines queryLines{QStringLiteral("Could not prepare SQL statement"),
                              QStringLiteral("Could not retrieve data"),
                              QStringLiteral("Could not prepare SQL statement")};

QString describe(int code) {
    if (code == SQLITE_BUSY)
        return QStringLiteral("SQLite is Busy");
    return QString::fromUtf8(sqlite3_errstr(code));
}

DbError::Cause causeOf(int code) {
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DbError::Cause::NotADatabase;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return DbError::Cause::CannotOpen;
    case SQLITE_READONLY:
        return DbError::Cause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Cause::Busy;
    default:
        return DbError::Cause::Other;
    }
}

[[noreturn]] void fail(sqlite3* handle, int code, const QString& firstLine, const QString& sql) {
    // The engine's message may quote parts of the statement, which reached it as Windows-1251.
    const QString engineMessage = AnsiText::decode(sqlite3_errmsg(handle));
    throw DbError(QStringLiteral("%1.\nError [%2]: %3.\n\"%4\": %5")
                      .arg(firstLine)
                      .arg(code)
                      .arg(describe(code), sql, engineMessage),
                  causeOf(code));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

void bindAll(sqlite3_stmt* stmt, const SqlParams& params, size_t& next, const QString& sql) {
    const int count = sqlite3_bind_parameter_count(stmt);
    if (next + size_t(count) > params.size())
        throw DbError(QStringLiteral("Для запроса \"%1\" передано %2 значений, нужно больше.")
                          .arg(sql)
                          .arg(params.size()));
    for (int i = 1; i <= count; ++i) {
        const SqlValue& value = params[next++];
        if (const auto* number = std::get_if<qint64>(&value)) {
            sqlite3_bind_int64(stmt, i, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(stmt, i, *real);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            // An empty QByteArray still has a non-null data pointer, so an empty text binds as '' and
            // not as NULL.
            const QByteArray bytes = AnsiText::encode(*text);
            sqlite3_bind_text(stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, i);
        }
    }
}

enum class ColumnKind { Integer, Real, Text, Null };

// Expressions have no declared type: the first row decides how the whole column reads.
ColumnKind kindOf(int storageClass) {
    switch (storageClass) {
    case SQLITE_INTEGER:
        return ColumnKind::Integer;
    case SQLITE_FLOAT:
        return ColumnKind::Real;
    case SQLITE_NULL:
        return ColumnKind::Null;
    default:
        return ColumnKind::Text;
    }
}

QString columnBytes(sqlite3_stmt* stmt, int col) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return bytes ? AnsiText::decode(QByteArrayView(bytes, sqlite3_column_bytes(stmt, col))) : QString();
}

struct ColumnReader {
    enum class Rule { IntegerOrBoolean, Declared, Expression };
    ColumnReader(Rule rule)
        : rule(rule) {}

    Rule rule;
    ColumnKind firstRowKind = ColumnKind::Null;

    QString read(sqlite3_stmt* stmt, int col) {
        switch (rule) {
        case Rule::IntegerOrBoolean:
            // A NULL, also one produced by an outer join, reads as "0".
            return integerText(sqlite3_column_int64(stmt, col));
        case Rule::Declared:
            return engineText(stmt, col);
        case Rule::Expression:
            switch (firstRowKind) {
            case ColumnKind::Integer:
                return integerText(sqlite3_column_int64(stmt, col));
            case ColumnKind::Real: {
                const double value = sqlite3_column_double(stmt, col);
                if (!repeats(SQLITE_FLOAT, &value, sizeof value))
                    previousText = NumberText::generalForm(value);
                return previousText;
            }
            case ColumnKind::Text:
                return engineText(stmt, col);
            case ColumnKind::Null:
                return {};
            }
        }
        return {};
    }

private:
    QString integerText(qint64 value) {
        if (!repeats(SQLITE_INTEGER, &value, sizeof value)) {
            char digits[24];
            const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            previousText = QString::fromLatin1(digits, end - digits);
        }
        return previousText;
    }

    // The engine's own text: a real keeps its decimal point (25.0), a NULL is empty. An integer's text
    // is its plain decimal form, written here without the engine's conversion; a real's is the engine's.
    QString engineText(sqlite3_stmt* stmt, int col) {
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return integerText(sqlite3_column_int64(stmt, col));
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(stmt, col);
            if (!repeats(SQLITE_FLOAT, &value, sizeof value))
                previousText = columnBytes(stmt, col);
            return previousText;
        }
        default: {
            const auto* bytes = static_cast<const void*>(sqlite3_column_text(stmt, col));
            if (!repeats(SQLITE_TEXT, bytes, size_t(sqlite3_column_bytes(stmt, col))))
                previousText = columnBytes(stmt, col);
            return previousText;
        }
        }
    }

    // Consecutive rows often hold the same value (a container's columns, the operator, the day): the
    // text of the previous row's value is shared instead of converted again. Values compare by storage
    // class and stored bytes, so only a value the same to the bit reuses a text.
    bool repeats(int storageClass, const void* bytes, size_t size) {
        const std::string_view value(static_cast<const char*>(bytes), size);
        if (storageClass == previousClass && value == previousValue)
            return true;
        previousClass = storageClass;
        previousValue.assign(value);
        return false;
    }

    int previousClass = SQLITE_NULL;
    std::string previousValue;
    QString previousText;
};

ColumnReader readerFor(sqlite3_stmt* stmt, int col) {
    const char* declared = sqlite3_column_decltype(stmt, col);
    if (!declared)
        return {ColumnReader::Rule::Expression};
    // Only a column declared "INTEGER" in capitals, or "BOOLEAN", reads by the integer rule; the
    // schema's own integers are written "integer" and read as the engine's text (NULL is empty there).
    // The engine reports every standard type name in capitals, so "integer" comes back as "INTEGER"
    // and the two spellings cannot be told apart here: since no table of ours declares "INTEGER",
    // only "BOOLEAN" takes the integer rule.
    const QByteArrayView type(declared);
    if (type == "BOOLEAN")
        return {ColumnReader::Rule::IntegerOrBoolean};
    return {ColumnReader::Rule::Declared};
}

} // namespace

SqlDatabase::~SqlDatabase() {
    try {
        close();
    } catch (...) {
        // A failing rollback at exit has nobody left to tell; the engine rolls back on its next open.
    }
}

void SqlDatabase::open(const QString& path) {
    close();
    sqlite3* opened = nullptr;
    // The connection is used by the window's thread alone, so it takes no lock of its own: in the
    // default mode every read of a cell locks and unlocks it, which cost a quarter of reading a journal.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            opened ? QString::fromUtf8(sqlite3_errmsg(opened)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(opened);
        throw DbError(QStringLiteral("Failed to open database \"%1\" : %2").arg(path, message), causeOf(rc));
    }
    // Another workstation on the same file holds its lock only for one short write; waiting for it
    // beats failing. A lock held longer still ends in the busy error.
    sqlite3_busy_handler(opened, &SqlDatabase::onBusy, this);
    handle = opened;
}

void SqlDatabase::setBusyTimeout(int milliseconds) {
    busyTimeoutMs = milliseconds;
}

int SqlDatabase::onBusy(void* self, int attempt) {
    auto& db = *static_cast<SqlDatabase*>(self);
    if (attempt == 0 || !db.waitingForLock) {
        db.waitingForLock = true;
        db.lockWait.start();
    }
    if (db.lockWait.elapsed() >= db.busyTimeoutMs)
        return 0; // the statement fails as busy
    // In steps, instead of one sleep for the whole timeout, so the window is told and stays alive.
    if (db.busyWaiter) {
        try {
            db.busyWaiter(true);
        } catch (...) {
            // Nothing may unwind through the engine; the wait goes on.
        }
    }
    sqlite3_sleep(BusyPollMs);
    return 1;
}

SqlDatabase::WaitScope::~WaitScope() {
    if (!db.waitingForLock)
        return;
    db.waitingForLock = false;
    if (db.busyWaiter) {
        try {
            db.busyWaiter(false);
        } catch (...) {
        }
    }
}

sqlite3* SqlDatabase::usableHandle() const {
    if (waitingForLock)
        throw DbError(QStringLiteral("База данных занята: другая операция ждёт её освобождения."),
                      DbError::Cause::Busy);
    if (!handle)
        throw DbError(QStringLiteral("База данных не открыта."));
    return handle;
}

void SqlDatabase::close() {
    if (!handle)
        return;
    usableHandle();
    // The handle goes in any case, so a failing rollback cannot leave a half-closed connection behind;
    // closing abandons the transaction all the same.
    struct Closer {
        SqlDatabase& db;
        ~Closer() {
            sqlite3_close_v2(db.handle);
            db.handle = nullptr;
            db.transactionOpen = false;
        }
    } closer{*this};
    if (transactionOpen)
        rollback();
}

namespace {

bool onlyBlanks(const char* from, const char* end) {
    for (; from < end; ++from) {
        if (*from != ';' && !QChar::isSpace(uchar(*from)))
            return false;
    }
    return true;
}

// Runs every statement of the text in turn, binding the parameters in order; onRow sees the rows of
// each statement that returns any.
template <typename OnStatement, typename OnRow>
void run(sqlite3* handle, const QByteArray& text, const QString& sql, const SqlParams& params,
         const FailureLines& lines, OnStatement onStatement, OnRow onRow) {
    const char* tail = text.constData();
    const char* const end = text.constData() + text.size();
    size_t next = 0;
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* rest = nullptr;
        int rc = sqlite3_prepare_v2(handle, tail, int(end - tail), &raw, &rest);
        if (rc != SQLITE_OK)
            fail(handle, rc, rc == SQLITE_BUSY ? lines.busy : lines.prepare, sql);
        tail = rest;
        if (!raw) // only blanks or a comment were left
            continue;
        Statement stmt(raw);
        bindAll(raw, params, next, sql);
        // Too many values for the last statement: refuse before anything runs.
        if (onlyBlanks(tail, end) && next != params.size())
            throw DbError(QStringLiteral("Для запроса \"%1\" передано %2 значений, нужно %3.")
                              .arg(sql)
                              .arg(params.size())
                              .arg(next));
        onStatement(raw);
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            onRow(raw);
        if (rc != SQLITE_DONE)
            fail(handle, rc, rc == SQLITE_BUSY ? lines.busy : lines.step, sql);
    }
    if (next != params.size())
        throw DbError(QStringLiteral("Для запроса \"%1\" передано %2 значений, нужно %3.")
                          .arg(sql)
                          .arg(params.size())
                          .arg(next));
}

} // namespace

void SqlDatabase::exec(const QString& sql, const SqlParams& params) {
    const auto ignore = [](sqlite3_stmt*) {
    };
    sqlite3* const usable = usableHandle();
    const WaitScope wait{*this};
    run(usable, AnsiText::encode(sql), sql, params, execLines, ignore, ignore);
}

QueryResult SqlDatabase::query(const QString& sql, const SqlParams& params) {
    QStringList columns;
    QVector<QStringList> rows;
    std::vector<ColumnReader> readers;
    auto onStatement = [&](sqlite3_stmt* stmt) {
        const int count = sqlite3_column_count(stmt);
        if (count == 0)
            return;
        columns.clear();
        rows.clear();
        readers.clear();
        for (int col = 0; col < count; ++col) {
            columns << AnsiText::decode(sqlite3_column_name(stmt, col));
            readers.push_back(readerFor(stmt, col));
        }
    };
    auto onRow = [&](sqlite3_stmt* stmt) {
        if (rows.isEmpty()) {
            for (size_t col = 0; col < readers.size(); ++col)
                readers[col].firstRowKind = kindOf(sqlite3_column_type(stmt, int(col)));
        }
        QStringList row;
        row.reserve(qsizetype(readers.size()));
        for (size_t col = 0; col < readers.size(); ++col)
            row << readers[col].read(stmt, int(col));
        rows << row;
    };
    sqlite3* const usable = usableHandle();
    const WaitScope wait{*this};
    run(usable, AnsiText::encode(sql), sql, params, queryLines, onStatement, onRow);
    return QueryResult(columns, rows);
}

void SqlDatabase::attach(const QString& path, const QString& alias) {
    const QString sql = QStringLiteral("ATTACH '%1' AS %2").arg(path, alias);
    const QByteArray text = "ATTACH '" + QuoteSqlBytes(path.toUtf8()) + "' AS " + alias.toUtf8();
    const auto ignore = [](sqlite3_stmt*) {
    };
    sqlite3* const usable = usableHandle();
    const WaitScope wait{*this};
    run(usable, text, sql, {}, execLines, ignore, ignore);
}

qint64 SqlDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(usableHandle());
}

qint64 SqlDatabase::writeInTransaction(const QString& sql, const SqlParams& params) {
    Transaction transaction(*this);
    exec(sql, params);
    const qint64 rowId = lastInsertRowId();
    transaction.commit();
    return rowId;
}

bool SqlDatabase::tableExists(const QString& name) {
    return !query(QStringLiteral(
                      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {name})
                .isEmpty();
}

void SqlDatabase::begin() {
    if (transactionOpen)
        throw DbError(QStringLiteral("Transaction already open"));
    exec(QStringLiteral("BEGIN TRANSACTION"));
    transactionOpen = true;
}

void SqlDatabase::commit() {
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A commit that meets a lock leaves the transaction open for the caller to roll back; one the
        // engine ended by itself is over.
        transactionOpen = handle && !sqlite3_get_autocommit(handle);
        throw;
    }
    transactionOpen = false;
}

void SqlDatabase::rollback() {
    const bool engineHasOne = handle && !sqlite3_get_autocommit(handle);
    transactionOpen = false;
    // Some failures (a full disk, an I/O error) end the transaction inside the engine; rolling back
    // again would only add an error of its own.
    if (engineHasOne)
        exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(SqlDatabase& db)
    : db(db) {
    db.begin();
}

Transaction::~Transaction() {
    if (done)
        return;
    try {
        db.rollback();
    } catch (...) {
        // The error that brought us here is the one the operator must see.
    }
}

void Transaction::commit() {
    db.commit();
    done = true;
}

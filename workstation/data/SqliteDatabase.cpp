#include "SqliteDatabase.h"

#include "SqlDialect.h"

#include "AnsiText.h"
#include "DbError.h"
#include "FaultText.h"
#include "NumberText.h"
#include "QuoteSqlText.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

// The first lines of the data layer's error texts, by where the statement failed.
struct FailureLines {
    QString prepare;
    QString step;
    QString busy;
};

namespace {
// Virtual machine steps between two calls of the progress handler: about a tenth of a second of work.
constexpr int ProgressSteps = 1000000;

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

// The step's own code is the primary one; the handle keeps the extended one (which constraint refused
// the row, whether a read-only file was moved).
int extendedCode(sqlite3* handle, int code) {
    return handle && (sqlite3_extended_errcode(handle) & 0xFF) == (code & 0xFF)
               ? sqlite3_extended_errcode(handle)
               : code;
}

DbError::Cause causeOf(sqlite3* handle, int code) {
    const int extended = extendedCode(handle, code);
    if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
        return DbError::Cause::Duplicate;
    // The engine's handle still points at the file as it was opened; only opening the path again finds
    // the file now there, or the share once it is back.
    if (extended == SQLITE_READONLY_DBMOVED || (code & 0xFF) == SQLITE_IOERR)
        return DbError::Cause::FileGone;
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
                  causeOf(handle, code), FaultText::sqliteCode(extendedCode(handle, code)));
}

void bindAll(sqlite3_stmt* stmt, const SqlParams& params, size_t& next, const QString& sql) {
    const int count = sqlite3_bind_parameter_count(stmt);
    if (next + size_t(count) > params.size())
        throw DbError(QStringLiteral("Для запроса \"%1\" передано %2 значений, нужно больше.")
                          .arg(sql)
                          .arg(params.size()),
                      DbError::Cause::Other, FaultText::programFault());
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

// Prepared statements of one connection by their text. A statement is taken out while it runs and put
// back reset, so a statement is never in two places at once and keeps no read lock between calls.
class StatementCache {
public:
    ~StatementCache() { clear(); }

    // A kept statement, and whether it runs now.
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool running = false;
    };

    // The statement of the text when it is kept and not running (it then runs), else null.
    Kept* take(const QString& sql) {
        const auto found = statements.find(sql);
        if (found == statements.end() || found->second->running)
            return nullptr;
        found->second->running = true;
        return found->second.get();
    }

    void putBack(Kept& kept) {
        sqlite3_reset(kept.stmt);
        kept.running = false;
    }

    // Keeps a statement just prepared for the next run of its text, or finalizes it.
    void keep(const QString& sql, sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        // The texts of a program are few; a flood of different ones (texts made from values) is dropped.
        if (statements.size() >= Limit || statements.contains(sql)) {
            finalize(stmt);
            return;
        }
        statements.emplace(sql, std::make_unique<Kept>(Kept{stmt, false}));
    }

    void finalize(sqlite3_stmt* stmt) {
        columnSets.remove(stmt);
        sqlite3_finalize(stmt);
    }

    void clear() {
        for (const auto& kept : statements)
            sqlite3_finalize(kept.second->stmt);
        statements.clear();
        columnSets.clear();
    }

    // The names and reading rules of a statement's columns, worked out once: they change only when the
    // engine prepares the statement again (the schema changed), which it counts.
    struct Columns {
        int reprepared = -1;
        QStringList names;
        std::vector<ColumnReader::Rule> rules;
    };
    const Columns& columnsOf(sqlite3_stmt* stmt) {
        Columns& columns = columnSets[stmt];
        const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (columns.reprepared != reprepared) {
            columns.reprepared = reprepared;
            columns.names.clear();
            columns.rules.clear();
            const int count = sqlite3_column_count(stmt);
            for (int col = 0; col < count; ++col) {
                columns.names << AnsiText::decode(sqlite3_column_name(stmt, col));
                columns.rules.push_back(readerFor(stmt, col).rule);
            }
        }
        return columns;
    }

private:
    static constexpr qsizetype Limit = 256;
    std::unordered_map<QString, std::unique_ptr<Kept>> statements;
    QHash<sqlite3_stmt*, Columns> columnSets;
};

namespace {

// A statement while it runs. Afterwards a kept one is reset for the next call, one just prepared from a
// text of one statement is kept, any other finalized, also when the run ends with an error.
class Lease {
public:
    Lease(StatementCache& cache, StatementCache::Kept& kept)
        : cache(cache)
        , kept(&kept)
        , stmt(kept.stmt) {}
    Lease(StatementCache& cache, sqlite3_stmt* stmt, const QString* key)
        : cache(cache)
        , stmt(stmt)
        , key(key) {}
    ~Lease() {
        if (kept)
            cache.putBack(*kept);
        else if (key)
            cache.keep(*key, stmt);
        else
            cache.finalize(stmt);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

private:
    StatementCache& cache;
    StatementCache::Kept* kept = nullptr;
    sqlite3_stmt* stmt;
    const QString* key = nullptr;
};

} // namespace

SqliteDatabase::SqliteDatabase()
    : statements(std::make_unique<StatementCache>()) {}

SqliteDatabase::~SqliteDatabase() {
    try {
        close();
    } catch (...) {
        // A failing rollback at exit has nobody left to tell; the engine rolls back on its next open.
    }
}

const SqlDialect& SqliteDatabase::dialect() const {
    return sqliteDialect();
}

void SqliteDatabase::open(const QString& path, Creation creation) {
    close();
    const bool mayCreate = creation == Creation::Allowed;
    // An empty name is the engine's private temporary database, never a file.
    if (!mayCreate && !path.isEmpty() && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("Файл базы данных \"%1\" не найден.").arg(path),
                      DbError::Cause::MissingFile,
                      DbError(QString(), DbError::Cause::MissingFile).shownText() + QStringLiteral("\n") +
                          QDir::toNativeSeparators(path));
    openHandle(path, mayCreate ? SQLITE_OPEN_CREATE : 0);
}

void SqliteDatabase::openHandle(const QString& path, int flags) {
    sqlite3* opened = nullptr;
    // The connection is used by one thread at a time, so it takes no lock of its own: in the default
    // mode every read of a cell locks and unlocks it, which cost a quarter of reading a journal.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            opened ? QString::fromUtf8(sqlite3_errmsg(opened)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(opened);
        throw DbError(QStringLiteral("Failed to open database \"%1\" : %2").arg(path, message),
                      causeOf(nullptr, rc), FaultText::sqliteCode(rc));
    }
    // Another workstation on the same file holds its lock only for one short write; waiting for it
    // beats failing. A lock held longer still ends in the busy error, unless the holder is one of ours
    // preparing the file, which says so beside it.
    sqlite3_busy_handler(opened, &SqliteDatabase::onBusy, this);
    if (progressHandler)
        sqlite3_progress_handler(opened, ProgressSteps, &SqliteDatabase::onProgress, this);
    handle = opened;
    openPath = path;
    fileLost = false;
}

void SqliteDatabase::reopenIfLost() {
    // Inside a transaction the engine's own rollback needs the handle it began on.
    if (!fileLost || (handle && !sqlite3_get_autocommit(handle)))
        return;
    const QString path = openPath;
    close();
    try {
        openHandle(path, 0);
    } catch (const DbError& e) {
        // Still gone: the next statement looks again, and the path stays the one to look at.
        openPath = path;
        fileLost = true;
        throw DbError(
            e.text(), DbError::Cause::FileGone,
            QStringLiteral("Файл базы данных «%1» недоступен: он удалён, или диск либо сетевая папка "
                           "отключены. Ничего не сохранено.")
                .arg(path));
    }
}

void SqliteDatabase::setBusyTimeout(int milliseconds) {
    busyTimeoutMs = milliseconds;
}

void SqliteDatabase::setLockWaitObserver(std::function<void(const LockWait&)> observer) {
    lockWaitObserver = std::move(observer);
}

void SqliteDatabase::setProgressHandler(std::function<bool()> handler) {
    progressHandler = std::move(handler);
    if (handle)
        sqlite3_progress_handler(handle, progressHandler ? ProgressSteps : 0,
                                 progressHandler ? &SqliteDatabase::onProgress : nullptr, this);
}

int SqliteDatabase::onProgress(void* self) {
    auto& db = *static_cast<SqliteDatabase*>(self);
    return db.progressHandler && !db.progressHandler() ? 1 : 0;
}

QString SqliteDatabase::preparingMarkerPath(const QString& databasePath) {
    return databasePath + QStringLiteral("-preparing");
}

int SqliteDatabase::onBusy(void* self, int count) {
    return static_cast<SqliteDatabase*>(self)->waitForLock(count);
}

// The engine asks again and again while the lock is held; each call sleeps a little. The marker a
// preparing workstation keeps beside the file is alive while its text keeps changing (it writes its
// progress about every second), judged by this machine's clock alone, so clocks of a file server and
// of the workstations need not agree.
int SqliteDatabase::waitForLock(int count) {
    using namespace std::chrono;
    const Clock::time_point now = Clock::now();
    if (count == 0) {
        wait.start = now;
        wait.nextTell = now + milliseconds(300);
        wait.nextMarkerLook = now;
        wait.markerSeen = false;
        wait.state = LockWait{true, 0, false, -1};
    }
    if (now >= wait.nextMarkerLook) {
        wait.nextMarkerLook = now + milliseconds(250);
        QFile marker(preparingMarkerPath(openPath));
        const bool exists = marker.open(QIODevice::ReadOnly);
        const QByteArray text = exists ? marker.read(200) : QByteArray();
        if (exists && (!wait.markerSeen || text != wait.markerText))
            wait.markerChanged = now;
        wait.markerSeen = exists;
        wait.markerText = text;
        wait.state.othersPreparing = exists && now - wait.markerChanged < seconds(5);
        bool isNumber = false;
        const int percent = text.trimmed().split(' ').value(1).toInt(&isNumber);
        wait.state.othersPercent = wait.state.othersPreparing && isNumber ? percent : -1;
    }
    const int elapsed = int(duration_cast<milliseconds>(now - wait.start).count());
    if (elapsed >= busyTimeoutMs && !wait.state.othersPreparing)
        return 0;
    wait.state.elapsedMs = elapsed;
    if (lockWaitObserver && now >= wait.nextTell) {
        wait.nextTell = now + milliseconds(250);
        wait.told = true;
        lockWaitObserver(wait.state);
    }
    // Short sleeps first, as the engine's own handler does: most locks are one commit long.
    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    const int step = count < int(std::size(steps)) ? steps[count] : 100;
    std::this_thread::sleep_for(milliseconds(std::min(step, std::max(1, busyTimeoutMs))));
    return 1;
}

void SqliteDatabase::endLockWait() {
    if (!wait.told)
        return;
    wait.told = false;
    if (lockWaitObserver)
        lockWaitObserver(LockWait{});
}

void SqliteDatabase::close() {
    if (!handle)
        return;
    // The handle goes in any case, so a failing rollback cannot leave a half-closed connection behind;
    // closing abandons the transaction all the same.
    struct Closer {
        SqliteDatabase& db;
        ~Closer() {
            db.statements->clear();
            sqlite3_close_v2(db.handle);
            db.handle = nullptr;
            db.openPath.clear();
            db.transactionOpen = false;
            db.fileLost = false;
        }
    } closer{*this};
    if (transactionOpen)
        rollback();
}

namespace {

sqlite3* requireOpen(sqlite3* handle) {
    if (!handle)
        throw DbError(QStringLiteral("База данных не открыта."));
    return handle;
}

bool onlyBlanks(const char* from, const char* end) {
    for (; from < end; ++from) {
        if (*from != ';' && !QChar::isSpace(uchar(*from)))
            return false;
    }
    return true;
}

[[noreturn]] void tooFewOrMany(const QString& sql, size_t given, size_t needed) {
    throw DbError(
        QStringLiteral("Для запроса \"%1\" передано %2 значений, нужно %3.").arg(sql).arg(given).arg(needed),
        DbError::Cause::Other, FaultText::programFault());
}

template <typename OnRow>
void stepAll(sqlite3* handle, sqlite3_stmt* stmt, const FailureLines& lines, const QString& sql,
             OnRow onRow) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(stmt);
    if (rc != SQLITE_DONE)
        fail(handle, rc, rc == SQLITE_BUSY ? lines.busy : lines.step, sql);
}

} // namespace

// Runs every statement of the text in turn, binding the parameters in order: onStatement before its
// first step, onRow for each row, onDone after its last step. A kept statement is prepared again by the
// engine at its first step when another connection changed the schema, so what it returns (its columns)
// is known for sure only from its first row on. A text of one statement is prepared once and kept; text
// is its bytes when they differ from the statement as shown in errors (ATTACH), null otherwise.
template <typename OnStatement, typename OnRow, typename OnDone>
void SqliteDatabase::run(const QString& sql, const QByteArray* text, const SqlParams& params,
                         const FailureLines& lines, OnStatement onStatement, OnRow onRow, OnDone onDone) {
    reopenIfLost();
    try {
        runOnce(sql, text, params, lines, onStatement, onRow, onDone);
    } catch (const DbError& e) {
        if (e.cause() == DbError::Cause::FileGone)
            fileLost = true;
        throw;
    }
}

template <typename OnStatement, typename OnRow, typename OnDone>
void SqliteDatabase::runOnce(const QString& sql, const QByteArray* text, const SqlParams& params,
                             const FailureLines& lines, OnStatement onStatement, OnRow onRow, OnDone onDone) {
    sqlite3* const db = requireOpen(handle);
    struct WaitEnd {
        SqliteDatabase& db;
        ~WaitEnd() { db.endLockWait(); }
    } waitEnd{*this};

    if (!text) {
        if (StatementCache::Kept* kept = statements->take(sql)) {
            sqlite3_stmt* const cached = kept->stmt;
            Lease lease(*statements, *kept);
            size_t next = 0;
            bindAll(cached, params, next, sql);
            if (next != params.size())
                tooFewOrMany(sql, params.size(), next);
            onStatement(cached);
            stepAll(db, cached, lines, sql, onRow);
            onDone(cached);
            return;
        }
    }

    const QByteArray encoded = text ? QByteArray() : AnsiText::encode(sql);
    const QByteArray& bytes = text ? *text : encoded;
    const char* tail = bytes.constData();
    const char* const end = bytes.constData() + bytes.size();
    size_t next = 0;
    bool first = true;
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* rest = nullptr;
        int rc = sqlite3_prepare_v3(db, tail, int(end - tail), SQLITE_PREPARE_PERSISTENT, &raw, &rest);
        if (rc != SQLITE_OK)
            fail(db, rc, rc == SQLITE_BUSY ? lines.busy : lines.prepare, sql);
        tail = rest;
        if (!raw) // only blanks or a comment were left
            continue;
        const bool last = onlyBlanks(tail, end);
        // Only a text that is one statement is kept: its text finds it again.
        Lease lease(*statements, raw, first && last && !text ? &sql : nullptr);
        first = false;
        bindAll(raw, params, next, sql);
        // Too many values for the last statement: refuse before anything runs.
        if (last && next != params.size())
            tooFewOrMany(sql, params.size(), next);
        onStatement(raw);
        stepAll(db, raw, lines, sql, onRow);
        onDone(raw);
    }
    if (next != params.size())
        tooFewOrMany(sql, params.size(), next);
}

void SqliteDatabase::exec(const QString& sql, const SqlParams& params) {
    const auto ignore = [](sqlite3_stmt*) {
    };
    run(sql, nullptr, params, execLines, ignore, ignore, ignore);
}

QueryResult SqliteDatabase::query(const QString& sql, const SqlParams& params) {
    QStringList columns;
    QVector<QStringList> rows;
    std::vector<ColumnReader> readers;
    // The columns of the statement that last returned any, taken at its first row or, without rows,
    // after its last step.
    bool fresh = false;
    auto setUp = [&](sqlite3_stmt* stmt) {
        fresh = false;
        const StatementCache::Columns& kept = statements->columnsOf(stmt);
        if (kept.names.isEmpty())
            return false;
        columns = kept.names;
        rows.clear();
        readers.clear();
        readers.reserve(kept.rules.size());
        for (const ColumnReader::Rule rule : kept.rules)
            readers.emplace_back(rule);
        return true;
    };
    auto onStatement = [&](sqlite3_stmt*) {
        fresh = true;
    };
    auto onRow = [&](sqlite3_stmt* stmt) {
        if (fresh && setUp(stmt)) {
            for (size_t col = 0; col < readers.size(); ++col)
                readers[col].firstRowKind = kindOf(sqlite3_column_type(stmt, int(col)));
        }
        QStringList row;
        row.reserve(qsizetype(readers.size()));
        for (size_t col = 0; col < readers.size(); ++col)
            row << readers[col].read(stmt, int(col));
        rows << row;
    };
    auto onDone = [&](sqlite3_stmt* stmt) {
        if (fresh)
            setUp(stmt);
    };
    run(sql, nullptr, params, queryLines, onStatement, onRow, onDone);
    return QueryResult(columns, rows);
}

namespace {

// A row of a statement as the engine holds it.
class SqliteRow final : public RawRow {
public:
    explicit SqliteRow(sqlite3_stmt* stmt)
        : stmt(stmt) {}
    int columnCount() const override;
    Kind kind(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    QByteArrayView bytes(int column) const override;
    QByteArrayView declaredType(int column) const override;

private:
    sqlite3_stmt* stmt;
};

int SqliteRow::columnCount() const {
    return sqlite3_column_count(stmt);
}

RawRow::Kind SqliteRow::kind(int column) const {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    default:
        return Kind::Text;
    }
}

qint64 SqliteRow::integer(int column) const {
    return sqlite3_column_int64(stmt, column);
}

double SqliteRow::real(int column) const {
    return sqlite3_column_double(stmt, column);
}

QByteArrayView SqliteRow::bytes(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

QByteArrayView SqliteRow::declaredType(int column) const {
    const char* declared = sqlite3_column_decltype(stmt, column);
    return declared ? QByteArrayView(declared) : QByteArrayView();
}

} // namespace

void SqliteDatabase::forEachRow(const QString& sql, const SqlParams& params,
                                const std::function<void(const RawRow&)>& onRow) {
    const auto ignore = [](sqlite3_stmt*) {
    };
    run(
        sql, nullptr, params, queryLines, ignore, [&onRow](sqlite3_stmt* stmt) { onRow(SqliteRow(stmt)); },
        ignore);
}

void SqliteDatabase::attach(const QString& path, const QString& alias) {
    const QString sql = QStringLiteral("ATTACH '%1' AS %2").arg(path, alias);
    const QByteArray text = "ATTACH '" + QuoteSqlBytes(path.toUtf8()) + "' AS " + alias.toUtf8();
    const auto ignore = [](sqlite3_stmt*) {
    };
    run(sql, &text, {}, execLines, ignore, ignore, ignore);
}

qint64 SqliteDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(requireOpen(handle));
}

bool SqliteDatabase::tableExists(const QString& name) {
    return !query(QStringLiteral(
                      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {name})
                .isEmpty();
}

void SqliteDatabase::begin() {
    if (transactionOpen)
        throw DbError(QStringLiteral("Transaction already open"));
    // A deferred transaction that reads first and writes then can meet another one doing the same: one of
    // them must give up at once, however long it would wait. Taking the write lock first waits instead.
    exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
    transactionOpen = true;
}

void SqliteDatabase::commit() {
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

void SqliteDatabase::rollback() {
    const bool engineHasOne = handle && !sqlite3_get_autocommit(handle);
    transactionOpen = false;
    // Some failures (a full disk, an I/O error) end the transaction inside the engine; rolling back
    // again would only add an error of its own.
    if (engineHasOne)
        exec(QStringLiteral("ROLLBACK"));
}

#include "PostgresDatabase.h"

#include "AnsiText.h"
#include "DbError.h"
#include "FaultText.h"
#include "NumberText.h"
#include "SqlDialect.h"

#include <libpq-fe.h>

#include <QRegularExpression>

#include <poll.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// How a column's values read: a 0/1 flag as an integer even when NULL (as the file's BOOLEAN), another
// table column by the kind of each value, an expression by the kind of its first row.
struct PostgresDatabase::Column {
    enum class Rule { IntegerOrBoolean, Declared, Expression };
    Oid type = 0;
    Rule rule = Rule::Expression;
    // The column's declared type, empty for an expression.
    QByteArray declared;
};

struct PostgresDatabase::Piece {
    QByteArray name;
    // The statement with the server's numbered placeholders.
    QByteArray text;
    int paramCount = 0;
    // An INSERT into a table with fId hands the new row's number back (the file's engine keeps it).
    bool returnsId = false;
    QByteArray table;
    int preparedIn = -1;
    bool columnsKnown = false;
    QStringList names;
    std::vector<Column> columns;
};

struct PostgresDatabase::Text {
    std::vector<Piece> pieces;
    int paramCount = 0;
    // Every statement of the text only reads (or begins a transaction): run again after a lost connection.
    bool readsOnly = true;
};

namespace {

// The type numbers the server gives its built-in types; they are fixed.
constexpr Oid BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
              Float8Oid = 701, NumericOid = 1700, VoidOid = 2278;

const QString execLine = QStringLiteral("Error executing SQL statement");
const QString queryLine = QStringLiteral("Could not retrieve data");

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool succeeded(const PGresult* result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The server's reason on one line.
QString reasonOf(const char* message) {
    // libpq says one thing a line ("…failed: No such file or directory", "Is the server running…?");
    // on one line they stay sentences of their own instead of running into each other.
    QStringList sentences;
    for (const QString& line : QString::fromUtf8(message).split(QLatin1Char('\n'))) {
        QString sentence = line.simplified();
        if (sentence.isEmpty())
            continue;
        if (!QStringLiteral(".!?:;").contains(sentence.back()))
            sentence += QLatin1Char('.');
        sentences << sentence;
    }
    return sentences.join(QLatin1Char(' '));
}

// Splits a text into its statements and numbers the "?" placeholders of each from $1; quotes, quoted
// names, dollar-quoted bodies and comments are copied as they are.
std::vector<std::pair<QByteArray, int>> translate(const QByteArray& sql) {
    std::vector<std::pair<QByteArray, int>> pieces;
    QByteArray current;
    int count = 0;
    const auto finish = [&] {
        if (!current.trimmed().isEmpty())
            pieces.emplace_back(current.trimmed(), count);
        current.clear();
        count = 0;
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            current += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '$' && sql.mid(i, 2) == "$$") {
            const qsizetype end = sql.indexOf("$$", i + 2);
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            current += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '-' && sql.mid(i, 2) == "--") {
            const qsizetype end = sql.indexOf('\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            current += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '?') {
            current += '$' + QByteArray::number(++count);
        } else if (c == ';') {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return pieces;
}

bool onlyReads(const QByteArray& statement) {
    static const QRegularExpression reading(QStringLiteral("^(SELECT|BEGIN|SHOW)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return reading.match(QString::fromUtf8(statement)).hasMatch();
}

RawRow::Kind kindOf(Oid type, const char* text, bool isNull) {
    if (isNull)
        return RawRow::Kind::Null;
    switch (type) {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return RawRow::Kind::Integer;
    case Float4Oid:
    case Float8Oid:
        return RawRow::Kind::Real;
    // A sum of integers comes back as a whole decimal, which the file's engine gives as an integer.
    case NumericOid:
        return std::strpbrk(text, ".eEN") ? RawRow::Kind::Real : RawRow::Kind::Integer;
    case VoidOid:
        return RawRow::Kind::Null;
    default:
        return RawRow::Kind::Text;
    }
}

double realOf(const char* text) {
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

qint64 integerOf(Oid type, const char* text) {
    if (type == BoolOid)
        return text[0] == 't' ? 1 : 0;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc() || *end != '\0')
        return qint64(realOf(text));
    return value;
}

// A value in the form the file's engine gives for the same kind of value.
QString storedText(RawRow::Kind kind, Oid type, const char* text) {
    switch (kind) {
    case RawRow::Kind::Null:
        return {};
    case RawRow::Kind::Integer:
        return QString::number(integerOf(type, text));
    case RawRow::Kind::Real:
        return NumberText::storedRealForm(realOf(text));
    case RawRow::Kind::Text:
        return QString::fromUtf8(text);
    }
    return {};
}

QString readValue(const PostgresDatabase::Column& column, RawRow::Kind firstRowKind, const PGresult* result,
                  int row, int col);

// A row of a result as the server sent it.
class PostgresRow final : public RawRow {
public:
    PostgresRow(const PGresult* result, int row, const std::vector<PostgresDatabase::Column>& columns)
        : result(result)
        , row(row)
        , columns(columns) {}
    int columnCount() const override { return PQnfields(result); }
    Kind kind(int column) const override {
        return kindOf(columns[size_t(column)].type, PQgetvalue(result, row, column),
                      PQgetisnull(result, row, column));
    }
    qint64 integer(int column) const override {
        return integerOf(columns[size_t(column)].type, PQgetvalue(result, row, column));
    }
    double real(int column) const override { return realOf(PQgetvalue(result, row, column)); }
    QByteArrayView bytes(int column) const override {
        const char* text = PQgetvalue(result, row, column);
        if (kind(column) != Kind::Text)
            return QByteArrayView(text, PQgetlength(result, row, column));
        // Texts the server holds but the code page lacks read with a substitute: reading never fails.
        return AnsiText::fromUtf8(QByteArrayView(text, PQgetlength(result, row, column)), scratch);
    }
    QByteArrayView declaredType(int column) const override { return columns[size_t(column)].declared; }

private:
    const PGresult* result;
    int row;
    const std::vector<PostgresDatabase::Column>& columns;
    mutable QByteArray scratch;
};

QString readValue(const PostgresDatabase::Column& column, RawRow::Kind firstRowKind, const PGresult* result,
                  int row, int col) {
    using Rule = PostgresDatabase::Column::Rule;
    const char* text = PQgetvalue(result, row, col);
    const bool isNull = PQgetisnull(result, row, col);
    switch (column.rule) {
    case Rule::IntegerOrBoolean:
        // A NULL, also one produced by an outer join, reads as "0".
        return isNull ? QStringLiteral("0") : QString::number(integerOf(column.type, text));
    case Rule::Declared:
        return storedText(kindOf(column.type, text, isNull), column.type, text);
    case Rule::Expression:
        switch (firstRowKind) {
        case RawRow::Kind::Integer:
            return isNull ? QStringLiteral("0") : QString::number(integerOf(column.type, text));
        case RawRow::Kind::Real:
            return NumberText::generalForm(isNull ? 0.0 : realOf(text));
        case RawRow::Kind::Text:
            return storedText(kindOf(column.type, text, isNull), column.type, text);
        case RawRow::Kind::Null:
            return {};
        }
    }
    return {};
}

// The parameters as the server takes them: texts, a null pointer for none.
struct ParamTexts {
    explicit ParamTexts(const SqlParams& params)
        : values(params.size())
        , pointers(params.size(), nullptr) {
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* number = std::get_if<qint64>(&params[i])) {
                values[i] = QByteArray::number(*number);
            } else if (const auto* real = std::get_if<double>(&params[i])) {
                values[i] = QString::number(*real, 'g', QLocale::FloatingPointShortest).toLatin1();
            } else if (const auto* string = std::get_if<QString>(&params[i])) {
                // The same texts as the file takes, so that the data can go back into one and into CSV.
                AnsiText::encode(*string);
                values[i] = string->toUtf8();
            } else {
                continue;
            }
            pointers[i] = values[i].constData();
        }
    }
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
};

[[noreturn]] void tooFewOrMany(const QString& sql, size_t given, size_t needed) {
    throw DbError(
        QStringLiteral("Для запроса \"%1\" передано %2 значений, нужно %3.").arg(sql).arg(given).arg(needed),
        DbError::Cause::Other, FaultText::programFault());
}

[[noreturn]] void fail(const PGresult* result, PGconn* conn, const QString& firstLine, const QString& sql,
                       int timeoutMs) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString reason = reasonOf(primary ? primary : PQerrorMessage(conn));
    const QByteArray sqlstate(state ? state : "");
    if (sqlstate == "57014")
        throw DbError(QStringLiteral("Сервер базы данных не ответил за %1 с, действие отменено.\n\"%2\": %3")
                          .arg(timeoutMs / 1000)
                          .arg(sql, reason),
                      DbError::Cause::Busy,
                      QStringLiteral("Сервер базы данных не ответил за %1 с, действие отменено, ничего не "
                                     "сохранено.")
                          .arg(timeoutMs / 1000));
    throw DbError(
        QStringLiteral("%1.\n%2 [%3]\n\"%4\"").arg(firstLine, reason, QString::fromLatin1(sqlstate), sql),
        sqlstate == "23505" ? DbError::Cause::Duplicate : DbError::Cause::Other,
        FaultText::serverState(sqlstate));
}

void ignoreNotice(void*, const char*) {}

// Connects as PQconnectdbParams does, but with verbose messages from the start, so that a server that
// refuses the connection names its SQLSTATE (starting up, wrong password …) instead of English alone.
PGconn* connectVerbosely(const char* const* keywords, const char* const* values, int timeoutSeconds) {
    PGconn* conn = PQconnectStartParams(keywords, values, 1);
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return conn;
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd socket{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = left > 0 ? ::poll(&socket, 1, int(left)) : 0;
        if (ready == 0) {
            PQfinish(conn);
            return nullptr;
        }
        if (ready > 0)
            state = PQconnectPoll(conn);
    }
    return conn;
}

} // namespace

PostgresDatabase::PostgresDatabase() = default;

PostgresDatabase::~PostgresDatabase() {
    close();
}

const SqlDialect& PostgresDatabase::dialect() const {
    return postgresDialect();
}

void PostgresDatabase::open(const QString& connection, int statementTimeoutSeconds) {
    close();
    statementTimeoutMs = std::max(0, statementTimeoutSeconds) * 1000;
    const QByteArray text = connection.trimmed().toUtf8();
    // The given text may set a connect timeout of its own; texts travel in UTF-8 whatever it says.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                                    nullptr};
    const char* const values[] = {"10", "Quorvel", text.constData(), "UTF8", nullptr};
    PGconn* made = connectVerbosely(keywords, values, 10);
    if (!made || PQstatus(made) != CONNECTION_OK) {
        const QString reason = made ? reasonOf(PQerrorMessage(made)) : QStringLiteral("timeout expired");
        PQfinish(made);
        throw DbError(QStringLiteral("Не удалось подключиться к серверу базы данных.\n%1").arg(reason),
                      DbError::Cause::ServerUnavailable,
                      QStringLiteral("Не удалось подключиться к серверу базы данных: %1")
                          .arg(FaultText::serverConnection(reason)));
    }
    conn = made;
    // The server's notices ("already exists, skipping") are of no use to an operator.
    PQsetNoticeProcessor(conn, &ignoreNotice, nullptr);
    try {
        startSession();
    } catch (...) {
        close();
        throw;
    }
}

void PostgresDatabase::startSession() {
    ++session;
    const QByteArray set = "SET statement_timeout = " + QByteArray::number(statementTimeoutMs);
    const Result result(PQexec(conn, set.constData()));
    if (!succeeded(result.get()))
        fail(result.get(), conn, execLine, QString::fromLatin1(set), statementTimeoutMs);
}

void PostgresDatabase::reconnect() {
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK)
        failConnection({});
    startSession();
}

void PostgresDatabase::failConnection(const QString& sql) {
    const QString reason = reasonOf(PQerrorMessage(conn));
    throw DbError(
        QStringLiteral("Нет связи с сервером базы данных, действие не выполнено и ничего не сохранено.\n%1%2")
            .arg(reason, sql.isEmpty() ? QString() : QStringLiteral("\n\"%1\"").arg(sql)),
        DbError::Cause::ServerUnavailable,
        QStringLiteral("%1 Действие не выполнено, ничего не сохранено.")
            .arg(FaultText::serverConnection(reason)));
}

void PostgresDatabase::close() {
    if (!conn)
        return;
    rollback();
    PQfinish(conn);
    conn = nullptr;
    texts.clear();
    declaredTypes.clear();
    transactionOpen = false;
}

int PostgresDatabase::socket() const {
    return conn ? PQsocket(conn) : -1;
}

int PostgresDatabase::takeNotifications() {
    if (!conn || !PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK)
        throw DbError(QStringLiteral("Нет связи с сервером базы данных: %1")
                          .arg(conn ? reasonOf(PQerrorMessage(conn)) : QString()),
                      DbError::Cause::ServerUnavailable);
    int count = 0;
    while (PGnotify* notification = PQnotifies(conn)) {
        ++count;
        PQfreemem(notification);
    }
    return count;
}

QString PostgresDatabase::description() const {
    if (!conn)
        return {};
    return QStringLiteral("PostgreSQL: %1/%2 (%3)")
        .arg(serverList(), QString::fromUtf8(PQdb(conn)), QString::fromUtf8(PQuser(conn)));
}

QString PostgresDatabase::serverList() const {
    // Every server the connection may use, not only the one in use: after a failover the database is the
    // same one, and what was remembered for it (the open container) still belongs to it.
    QString hosts;
    QString ports;
    PQconninfoOption* options = PQconninfo(conn);
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (std::strcmp(option->keyword, "host") == 0 && option->val)
            hosts = QString::fromUtf8(option->val);
        else if (std::strcmp(option->keyword, "port") == 0 && option->val)
            ports = QString::fromUtf8(option->val);
    }
    PQconninfoFree(options);
    const QStringList hostList = hosts.split(u',');
    if (hostList.size() < 2)
        return QString::fromUtf8(PQhost(conn)) + u':' + QString::fromUtf8(PQport(conn));
    const QStringList portList = ports.split(u',');
    QStringList servers;
    for (qsizetype i = 0; i < hostList.size(); ++i) {
        // One port stands for every host; none is the default.
        const QString port = portList.size() == hostList.size() ? portList.at(i) : portList.value(0);
        servers << hostList.at(i) + u':' + (port.isEmpty() ? QStringLiteral("5432") : port);
    }
    return servers.join(u',');
}

PostgresDatabase::Text& PostgresDatabase::textOf(const QString& sql) {
    const auto found = texts.find(sql);
    if (found != texts.end())
        return *found->second;
    // The texts of a program are few; a flood of different ones (texts made from values) starts afresh.
    if (texts.size() >= 512) {
        texts.clear();
        PQclear(PQexec(conn, "DEALLOCATE ALL"));
    }
    auto text = std::make_unique<Text>();
    for (auto& [statement, count] : translate(sql.toUtf8())) {
        Piece piece;
        piece.text = statement;
        piece.paramCount = count;
        text->paramCount += count;
        text->readsOnly = text->readsOnly && onlyReads(statement);
        text->pieces.push_back(std::move(piece));
    }
    return *texts.emplace(sql, std::move(text)).first->second;
}

// Prepares the piece on the current connection under a name of its own; an INSERT into a table with an
// fId gets "RETURNING fId", which stands in for the file's last inserted row number. A failure on a lost
// connection leaves the piece unprepared: the caller's reconnect prepares it again.
void PostgresDatabase::prepare(Piece& piece, const QString& sql) {
    if (piece.name.isEmpty()) {
        piece.name = "q" + QByteArray::number(++nextName);
        static const QRegularExpression insertInto(
            QStringLiteral("^INSERT\\s+INTO\\s+([A-Za-z_][A-Za-z0-9_.]*)(?![\\s\\S]*\\bRETURNING\\b)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch insert = insertInto.match(QString::fromUtf8(piece.text));
        if (insert.hasMatch()) {
            const QByteArray table = insert.captured(1).toUtf8();
            const char* values[] = {table.constData()};
            const Result hasId(PQexecParams(conn,
                                            "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass($1) AND "
                                            "attname = 'fid' AND NOT attisdropped",
                                            1, nullptr, values, nullptr, nullptr, 0));
            if (succeeded(hasId.get()) && PQntuples(hasId.get()) == 1) {
                piece.text += " RETURNING fId";
                piece.returnsId = true;
                piece.table = table;
            }
        }
    }
    const Result result(
        PQprepare(conn, piece.name.constData(), piece.text.constData(), piece.paramCount, nullptr));
    if (succeeded(result.get()))
        piece.preparedIn = session;
    else if (PQstatus(conn) == CONNECTION_OK)
        fail(result.get(), conn, QStringLiteral("Could not prepare SQL statement"), sql, statementTimeoutMs);
}

QByteArray PostgresDatabase::declaredType(unsigned table, int column) {
    const auto keyOf = [table](int number) {
        return (quint64(table) << 16) | quint64(number);
    };
    const auto found = declaredTypes.constFind(keyOf(column));
    if (found != declaredTypes.constEnd())
        return *found;
    // The whole table at once: a statement's columns come from few tables, and each question is a round
    // trip the operator's first press would wait for.
    const QByteArray tableText = QByteArray::number(table);
    const char* values[] = {tableText.constData()};
    const Result result(PQexecParams(
        conn,
        "SELECT attnum, format_type(atttypid, NULL) FROM pg_attribute WHERE attrelid = $1 AND attnum > 0", 1,
        nullptr, values, nullptr, nullptr, 0));
    if (succeeded(result.get())) {
        for (int row = 0; row < PQntuples(result.get()); ++row)
            declaredTypes.insert(keyOf(std::atoi(PQgetvalue(result.get(), row, 0))),
                                 QByteArray(PQgetvalue(result.get(), row, 1)));
    }
    const QByteArray type = declaredTypes.value(keyOf(column), QByteArrayLiteral("unknown"));
    declaredTypes.insert(keyOf(column), type);
    return type;
}

void PostgresDatabase::learnColumns(Piece& piece, const PGresult* result) {
    piece.names.clear();
    piece.columns.clear();
    const int count = PQnfields(result);
    for (int c = 0; c < count; ++c) {
        piece.names << QString::fromUtf8(PQfname(result, c));
        Column column;
        column.type = PQftype(result, c);
        const Oid table = PQftable(result, c);
        if (table != InvalidOid) {
            column.declared = declaredType(table, PQftablecol(result, c));
            column.rule =
                column.declared == "bool_int" ? Column::Rule::IntegerOrBoolean : Column::Rule::Declared;
        }
        piece.columns.push_back(column);
    }
    piece.columnsKnown = true;
}

template <typename OnResult>
void PostgresDatabase::run(const QString& sql, const SqlParams& params, const QString& firstLine,
                           OnResult onResult) {
    if (!conn)
        throw DbError(QStringLiteral("База данных не открыта."));
    Text& text = textOf(sql);
    if (size_t(text.paramCount) != params.size())
        tooFewOrMany(sql, params.size(), size_t(text.paramCount));
    const ParamTexts texts(params);
    const std::vector<const char*>& pointers = texts.pointers;
    for (int attempt = 0;; ++attempt) {
        if (PQstatus(conn) != CONNECTION_OK) {
            if (transactionOpen)
                failConnection(sql);
            reconnect();
        }
        size_t next = 0;
        bool lost = false;
        for (Piece& piece : text.pieces) {
            if (piece.preparedIn != session)
                prepare(piece, sql);
            const Result result(piece.preparedIn != session
                                    ? nullptr
                                    : PQexecPrepared(conn, piece.name.constData(), piece.paramCount,
                                                     pointers.data() + next, nullptr, nullptr, 0));
            next += size_t(piece.paramCount);
            if (!succeeded(result.get())) {
                if (PQstatus(conn) == CONNECTION_OK)
                    fail(result.get(), conn, firstLine, sql, statementTimeoutMs);
                lost = true;
                break;
            }
            if (!piece.columnsKnown)
                learnColumns(piece, result.get());
            if (piece.returnsId && PQntuples(result.get()) > 0) {
                lastRowId = integerOf(Int8Oid, PQgetvalue(result.get(), PQntuples(result.get()) - 1, 0));
                if (transactionOpen && insertedRow.table.isEmpty())
                    insertedRow = {piece.table, lastRowId};
            }
            onResult(piece, result.get());
        }
        if (!lost)
            return;
        // Only a text that changes nothing and stands outside a transaction is safe to send again: a write
        // may have been done before the answer was lost.
        if (transactionOpen || !text.readsOnly || attempt > 0)
            failConnection(sql);
        reconnect();
    }
}

void PostgresDatabase::exec(const QString& sql, const SqlParams& params) {
    run(sql, params, execLine, [](const Piece&, const PGresult*) {});
}

QueryResult PostgresDatabase::query(const QString& sql, const SqlParams& params) {
    QStringList columns;
    QVector<QStringList> rows;
    run(sql, params, queryLine, [&](const Piece& piece, const PGresult* result) {
        // The columns of the statement that last returned any.
        if (piece.columns.empty())
            return;
        columns = piece.names;
        rows.clear();
        const int rowCount = PQntuples(result);
        const int columnCount = int(piece.columns.size());
        std::vector<RawRow::Kind> firstRowKinds(piece.columns.size(), RawRow::Kind::Null);
        if (rowCount > 0) {
            for (int c = 0; c < columnCount; ++c)
                firstRowKinds[size_t(c)] = kindOf(piece.columns[size_t(c)].type, PQgetvalue(result, 0, c),
                                                  PQgetisnull(result, 0, c));
        }
        rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            QStringList row;
            row.reserve(columnCount);
            for (int c = 0; c < columnCount; ++c)
                row << readValue(piece.columns[size_t(c)], firstRowKinds[size_t(c)], result, r, c);
            rows << row;
        }
    });
    return QueryResult(columns, rows);
}

void PostgresDatabase::forEachRow(const QString& sql, const SqlParams& params,
                                  const std::function<void(const RawRow&)>& onRow) {
    run(sql, params, queryLine, [&](const Piece& piece, const PGresult* result) {
        const int rowCount = PQntuples(result);
        for (int r = 0; r < rowCount; ++r)
            onRow(PostgresRow(result, r, piece.columns));
    });
}

void PostgresDatabase::forEachRowOfEach(const QString& sql, const std::vector<SqlParams>& each,
                                        const std::function<void(const RawRow&)>& onRow,
                                        const std::function<bool(size_t)>& afterEach) {
    // One at a time from `from` on, as forEachRow runs them: it connects again after a loss and says
    // what failed.
    const auto oneAtATime = [&](size_t from) {
        for (size_t i = from; i < each.size(); ++i) {
            forEachRow(sql, each[i], onRow);
            if (!afterEach(i))
                return;
        }
    };
    if (!conn || PQstatus(conn) != CONNECTION_OK || transactionOpen || each.size() < 2)
        return oneAtATime(0);
    Text& text = textOf(sql);
    if (text.pieces.size() != 1 || size_t(text.paramCount) != each.front().size())
        return oneAtATime(0);
    Piece& piece = text.pieces.front();
    if (piece.preparedIn != session)
        prepare(piece, sql);
    const auto send = [&](size_t i) {
        if (piece.preparedIn != session || each[i].size() != size_t(piece.paramCount))
            return false;
        const ParamTexts texts(each[i]);
        return PQsendQueryPrepared(conn, piece.name.constData(), piece.paramCount, texts.pointers.data(),
                                   nullptr, nullptr, 0) == 1;
    };
    // The answer of the statement sent last, whole; the connection is free for the next one after it.
    bool inFlight = false;
    const auto receive = [&] {
        Result result(PQgetResult(conn));
        while (PGresult* more = PQgetResult(conn))
            PQclear(more);
        inFlight = false;
        return result;
    };
    // A statement sent ahead is answered before the connection is given back, however the reading ends.
    struct Drain {
        const std::function<Result()> drain;
        const bool& inFlight;
        ~Drain() {
            if (inFlight)
                drain();
        }
    } drainOnExit{receive, inFlight};
    if (!send(0))
        return oneAtATime(0);
    inFlight = true;
    for (size_t i = 0; i < each.size(); ++i) {
        const Result result = receive();
        if (!succeeded(result.get())) {
            if (PQstatus(conn) == CONNECTION_OK)
                fail(result.get(), conn, queryLine, sql, statementTimeoutMs);
            return oneAtATime(i);
        }
        if (!piece.columnsKnown)
            learnColumns(piece, result.get());
        const bool sentNext = i + 1 < each.size() && send(i + 1);
        inFlight = sentNext;
        const int rowCount = PQntuples(result.get());
        for (int r = 0; r < rowCount; ++r)
            onRow(PostgresRow(result.get(), r, piece.columns));
        if (!afterEach(i))
            return;
        if (i + 1 < each.size() && !sentNext)
            return oneAtATime(i + 1);
    }
}

bool PostgresDatabase::tableExists(const QString& name) {
    return !query(QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = "
                                 "current_schema() AND lower(tablename) = lower(?)"),
                  {name})
                .isEmpty();
}

void PostgresDatabase::begin() {
    if (transactionOpen)
        throw DbError(QStringLiteral("Transaction already open"));
    exec(QStringLiteral("BEGIN"));
    transactionOpen = true;
    insertedRow = {};
}

void PostgresDatabase::commit() {
    // The transaction is over whatever the answer: the server ends one whose commit fails.
    struct Ended {
        bool& open;
        ~Ended() { open = false; }
    } ended{transactionOpen};
    // The number of a transaction that wrote: if the answer to COMMIT is lost, the server can still say
    // how it ended. A transaction that only read has none and needs none.
    const QString written =
        query(QStringLiteral("SELECT pg_current_xact_id_if_assigned()::text")).value(0, 0);
    bool rolledBack = false;
    try {
        run(QStringLiteral("COMMIT"), {}, execLine, [&rolledBack](const Piece&, const PGresult* result) {
            rolledBack = std::strcmp(PQcmdStatus(const_cast<PGresult*>(result)), "ROLLBACK") == 0;
        });
    } catch (const DbError& error) {
        // The connection went while COMMIT was under way: the server may have committed before it could
        // answer. Telling the operator "nothing saved" then would have the item packed twice.
        if (error.cause() != DbError::Cause::ServerUnavailable || written.isEmpty() ||
            !committedAfterLoss(written))
            throw;
        return;
    }
    if (rolledBack)
        throw DbError(QStringLiteral("Сервер базы данных отменил действие, ничего не сохранено."));
}

bool PostgresDatabase::committedAfterLoss(const QString& transaction) {
    // A restarting server answers again within seconds, a promoted standby as soon as it is promoted; it
    // is asked for as long as a statement may take.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(statementTimeoutMs > 0 ? statementTimeoutMs : 10000);
    const QByteArray number = transaction.toLatin1();
    const char* const values[] = {number.constData()};
    for (;;) {
        PQreset(conn);
        if (PQstatus(conn) == CONNECTION_OK) {
            startSession();
            const Result result(PQexecParams(conn, "SELECT pg_xact_status($1::xid8)", 1, nullptr, values,
                                             nullptr, nullptr, 0));
            if (succeeded(result.get()) && PQntuples(result.get()) == 1) {
                const QByteArray status(PQgetvalue(result.get(), 0, 0));
                if (status == "committed")
                    return holdsInsertedRow(transaction);
                if (status != "in progress")
                    return false;
            } else if (QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == "22023") {
                // "In the future": this server (a standby promoted meanwhile) never saw the transaction.
                return false;
            }
        }
        if (Clock::now() >= deadline) {
            const QString shown =
                QStringLiteral("Связь с сервером базы данных прервалась во время сохранения, и сервер "
                               "не ответил, сохранено ли действие. Проверьте журнал, прежде чем "
                               "повторить его.");
            throw DbError(shown + u'\n' + reasonOf(PQerrorMessage(conn)), DbError::Cause::ServerUnavailable,
                          shown);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

bool PostgresDatabase::holdsInsertedRow(const QString& transaction) {
    // A standby promoted after the loss may have given the lost transaction's number to another
    // station's transaction: "committed" is ours only if the row it inserted is there, written by it.
    if (insertedRow.table.isEmpty())
        return true;
    const QByteArray id = QByteArray::number(insertedRow.id);
    const QByteArray xid = QByteArray::number(transaction.toULongLong() & 0xffffffffULL);
    const char* const values[] = {id.constData(), xid.constData()};
    const QByteArray sql = "SELECT 1 FROM " + insertedRow.table + " WHERE fId = $1 AND xmin = $2::xid";
    const Result result(PQexecParams(conn, sql.constData(), 2, nullptr, values, nullptr, nullptr, 0));
    if (!succeeded(result.get()))
        fail(result.get(), conn, queryLine, QString::fromUtf8(sql), statementTimeoutMs);
    return PQntuples(result.get()) == 1;
}

void PostgresDatabase::rollback() {
    const bool wasOpen = transactionOpen;
    transactionOpen = false;
    // A lost connection has ended the transaction on the server already.
    if (wasOpen && conn && PQstatus(conn) == CONNECTION_OK)
        PQclear(PQexec(conn, "ROLLBACK"));
}

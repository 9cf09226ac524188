/*
 * Runs a view's statement straight through the SQLite or libpq C interface, keeps every returned
 * value in a flat row-major array with all text bytes in one buffer, then formats chosen cells
 * into UTF-8 strings and adds up their lengths. A PlainViews holds either a read-only SQLite
 * handle or a server connection; journal picks the engine by which one is set, while containers
 * reads the SQLite handle only. Both views first fill a Kept through keepSqliteRows or
 * keepServerRows, then walk it with the append helpers. The Windows-1251 table is built on the
 * first text decoded from the file.
 */
#include "PlainViews.h"

#include <iconv.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One kept value: a number, or a text's place in the texts buffer.
struct Value {
    // Tells which union member holds the value; None stands for SQL NULL and for column types the
    // readers don't map, and then no member is set.
    enum Type : unsigned char { None, Integer, Real, Text } type = None;
    union {
        long long integer;
        double real;
        // For Text the bytes are texts[offset, offset + length) of the owning Kept, so a Value
        // means nothing apart from it.
        struct {
            unsigned offset;
            unsigned length;
        } text;
    };
};

// The rows of a statement as the plain program keeps them.
struct Kept {
    // Values are stored row after row, this many to a row; zero until a reader sets it from the
    // statement.
    int columns = 0;
    std::vector<Value> values;
    std::string texts;
    // Zero columns gives zero rows rather than a division by zero.
    long rows() const { return columns ? long(values.size() / size_t(columns)) : 0; }
    // Row-major index with no bounds check: with 22 columns, row 2 column 3 is values[47].
    const Value& at(long row, int column) const { return values[size_t(row * columns + column)]; }
    void addText(Value& value, const char* bytes, size_t length) {
        value.type = Value::Text;
        // The offset is taken before appending, so it points at the first of the new bytes.
        value.text.offset = unsigned(texts.size());
        value.text.length = unsigned(length);
        texts.append(bytes, length);
    }
};

// The UTF-8 of each Windows-1251 byte above 127, made once.
struct Cp1251 {
    // One entry per byte 128..255, up to four UTF-8 bytes each; entries are not terminated, so
    // length says how many are used.
    char utf8[128][4] = {};
    unsigned char length[128] = {};
    Cp1251() {
        // If the converter can't be opened, every entry falls back to a single '?'.
        iconv_t convert = iconv_open("UTF-8", "CP1251");
        for (int b = 0; b < 128; ++b) {
            char in = char(b + 128);
            char* inPtr = &in;
            size_t inLeft = 1;
            char* outPtr = utf8[b];
            // iconv moves outPtr forward and lowers outLeft, so the bytes written are the entry's
            // size minus what is left.
            size_t outLeft = sizeof utf8[b];
            if (convert == iconv_t(-1) || iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
                utf8[b][0] = '?';
                length[b] = 1;
            } else {
                length[b] = (unsigned char)(sizeof utf8[b] - outLeft);
            }
        }
        if (convert != iconv_t(-1))
            iconv_close(convert);
    }
};

void appendCp1251(std::string& out, const char* bytes, unsigned length) {
    // Built on the first call only; later calls reuse it.
    static const Cp1251 table;
    for (unsigned i = 0; i < length; ++i) {
        const unsigned char b = (unsigned char)bytes[i];
        // Bytes below 128 are the same in both encodings and are copied as they are.
        if (b < 128)
            out += char(b);
        else
            out.append(table.utf8[b - 128], table.length[b - 128]);
    }
}

// dd.mm.yyyy, and hh:mm:ss unless the moment is midnight; serials count days from 30 December 1899.
void appendDateTime(std::string& out, double serial) {
    // The whole part is the day and the fraction the time of day; floor keeps a negative serial on
    // the earlier day.
    long long days = (long long)std::floor(serial);
    // Time of day in whole milliseconds: a fraction of 0.75 gives 64800000 ms, shown as 18:00:00.
    long long ms = std::llround((serial - double(days)) * 86400000.0);
    // Rounding can reach a full day, as with a fraction of 0.9999999999; that carries into the
    // next day at 00:00, which then prints no time.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    // Days since 1 March of year 0, then the civil date (Howard Hinnant's algorithm).
    const long long z = days - 25569 + 719468; // 25569: 1899-12-30 to 1970-01-01
    // Subtracting 146096 before dividing makes the division floor for negative z, so such days
    // still land in the right 400-year era.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    char text[32];
    int length = std::snprintf(text, sizeof text, "%02lld.%02lld.%04lld", d, m, y);
    // Only an exact midnight leaves the time out; any nonzero millisecond prints it.
    if (ms != 0) {
        // Milliseconds are dropped, not rounded: 64800999 ms prints 18:00:00.
        const long long s = ms / 1000;
        length += std::snprintf(text + length, sizeof text - size_t(length), " %02lld:%02lld:%02lld",
                                s / 3600, s / 60 % 60, s % 60);
    }
    out.append(text, size_t(length));
}

void appendNumber(std::string& out, const Value& value, bool decimalComma) {
    char text[40];
    int length = 0;
    if (value.type == Value::Integer) {
        length = std::snprintf(text, sizeof text, "%lld", value.integer);
    } else if (value.type == Value::Real) {
        // Fifteen significant digits; a whole real such as 3.0 prints as "3", so the next step
        // adds ".0" to keep it reading as a real.
        length = std::snprintf(text, sizeof text, "%.15g", value.real);
        if (!std::strpbrk(text, ".e"))
            length += std::snprintf(text + length, sizeof text - size_t(length), ".0");
        // With decimalComma the first dot becomes a comma, so 3.5 reads "3,5"; exponent forms keep
        // their shape.
        if (char* dot = decimalComma ? std::strchr(text, '.') : nullptr)
            *dot = ',';
    }
    // A None value leaves length zero and appends nothing.
    out.append(text, size_t(length));
}

void appendAsRead(std::string& out, const Kept& kept, const Value& value, bool textIsUtf8) {
    // Numbers go out with a dot here; only the views' Number cells ask for a comma.
    if (value.type != Value::Text)
        appendNumber(out, value, false);
    else if (textIsUtf8)
        out.append(kept.texts, value.text.offset, value.text.length);
    else
        appendCp1251(out, kept.texts.data() + value.text.offset, value.text.length);
}

double numberOf(const Kept& kept, const Value& value) {
    if (value.type == Value::Integer)
        return double(value.integer);
    if (value.type == Value::Real)
        return value.real;
    if (value.type == Value::Text)
        return std::strtod(std::string(kept.texts, value.text.offset, value.text.length).c_str(), nullptr);
    return 0;
}

void keepSqliteRows(sqlite3* db, const std::string& statement, const std::vector<double>& parameters,
                    Kept& kept) {
    sqlite3_stmt* stmt = nullptr;
    // On failure stmt is left unprepared, so there is nothing to finalize before the throw.
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("plain prepare: ") + sqlite3_errmsg(db));
    // Parameters bind in order to ?1, ?2 and so on, always as doubles.
    for (size_t i = 0; i < parameters.size(); ++i)
        sqlite3_bind_double(stmt, int(i + 1), parameters[i]);
    // Read once after prepare; every row then adds exactly this many values, which keeps at()
    // row-major.
    kept.columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < kept.columns; ++c) {
            Value value;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                value.type = Value::Integer;
                value.integer = sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                value.type = Value::Real;
                value.real = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
            // Text and blobs both keep their raw bytes; asking for the blob before the byte count
            // gives the length of those same bytes.
            case SQLITE_BLOB: {
                const char* bytes = (const char*)sqlite3_column_blob(stmt, c);
                kept.addText(value, bytes, size_t(sqlite3_column_bytes(stmt, c)));
                break;
            }
            // NULL leaves the Value as None, still pushed so the row keeps its width.
            default:
                break;
            }
            kept.values.push_back(value);
        }
    }
    // Finalized before the status check so the throw below leaves no open statement.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("plain step: ") + sqlite3_errmsg(db));
}

// The statement with the server's numbered placeholders.
std::string numbered(const std::string& statement) {
    std::string out;
    int number = 0;
    // Each '?' becomes the next $n and every semicolon is dropped: "a=? and b=?;" becomes "a=$1
    // and b=$2".
    for (char c : statement) {
        if (c == '?')
            out += '$' + std::to_string(++number);
        else if (c != ';')
            out += c;
    }
    return out;
}

void keepServerRows(PGconn* conn, const std::string& statement, const std::vector<double>& parameters,
                    Kept& kept) {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    for (double parameter : parameters) {
        char text[40];
        // %.17g keeps enough digits for the server to parse back the same double.
        std::snprintf(text, sizeof text, "%.17g", parameter);
        texts.emplace_back(text);
    }
    // Pointers are taken only once texts is complete, since growing the vector could move the
    // strings they point into.
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    // No parameter types are passed, so the server infers them from the statement; results come
    // back as text, which the loop below parses.
    PGresult* result = PQexecParams(conn, numbered(statement).c_str(), int(pointers.size()), nullptr,
                                    pointers.data(), nullptr, nullptr, 0);
    // The message is copied before PQclear; a null result also lands here, since its status is not
    // PGRES_TUPLES_OK.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const std::string message = PQerrorMessage(conn);
        PQclear(result);
        throw std::runtime_error("plain query: " + message);
    }
    kept.columns = PQnfields(result);
    const int rows = PQntuples(result);
    std::vector<Value::Type> types(size_t(kept.columns));
    // Each column's kind is decided once from its type, not per value.
    for (int c = 0; c < kept.columns; ++c) {
        const Oid type = PQftype(result, c);
        // int2, int4, int8, bool; float4, float8, numeric
        types[size_t(c)] = type == 20 || type == 21 || type == 23 || type == 16 ? Value::Integer
                           : type == 700 || type == 701 || type == 1700         ? Value::Real
                                                                                : Value::Text;
    }
    kept.values.reserve(size_t(rows) * size_t(kept.columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kept.columns; ++c) {
            Value value;
            const char* text = PQgetvalue(result, r, c);
            // PQgetvalue gives an empty string for NULL, so null is tested separately and the
            // value stays None.
            if (!PQgetisnull(result, r, c)) {
                switch (types[size_t(c)]) {
                case Value::Integer:
                    value.type = Value::Integer;
                    // Booleans arrive as "t" or "f" and become 1 or 0; other integers are parsed
                    // in base 10.
                    value.integer = text[0] == 't' ? 1 : text[0] == 'f' ? 0 : std::strtoll(text, nullptr, 10);
                    break;
                case Value::Real:
                    value.type = Value::Real;
                    value.real = std::strtod(text, nullptr);
                    break;
                default:
                    // The byte length libpq reports is used rather than searching for a
                    // terminator.
                    kept.addText(value, text, size_t(PQgetlength(result, r, c)));
                    break;
                }
            }
            kept.values.push_back(value);
        }
    }
    PQclear(result);
}

// What each journal grid column shows: the statement's column, and how.
enum Shown { AsRead, DateTime, Number, ClosingTime };
struct JournalColumn {
    int column;
    Shown shown;
};
// Entry i gives the statement column of grid column i and its format; the highest index used is
// 21, so the statement must return at least 22 columns.
constexpr JournalColumn journalColumns[] = {
    {0, AsRead},  {14, AsRead}, {1, AsRead},   {17, AsRead},  {15, DateTime}, {16, ClosingTime},
    {12, AsRead}, {13, AsRead}, {11, AsRead},  {2, Number},   {4, Number},    {3, Number},
    {6, Number},  {5, Number},  {7, DateTime}, {8, DateTime}, {9, AsRead},    {18, DateTime},
    {10, AsRead}, {19, AsRead}, {20, AsRead},  {21, AsRead},
};

} // namespace

PlainViews PlainViews::onFile(const std::string& path) {
    PlainViews views;
    // If opening fails, the throw unwinds through the local views, whose destructor closes any
    // handle SQLite assigned.
    if (sqlite3_open_v2(path.c_str(), &views.file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("plain open: " + path);
    return views;
}

PlainViews PlainViews::onServer(const std::string& connection) {
    PlainViews views;
    // PQconnectdb returns a connection object even when connecting fails; the local's destructor
    // finishes it as the throw unwinds.
    views.server = PQconnectdb(connection.c_str());
    if (PQstatus(views.server) != CONNECTION_OK)
        throw std::runtime_error(std::string("plain connect: ") + PQerrorMessage(views.server));
    return views;
}

PlainViews::PlainViews(PlainViews&& other) noexcept
    : file(other.file)
    , server(other.server) {
    // The source is emptied so each handle is closed by one destructor only.
    other.file = nullptr;
    other.server = nullptr;
}

PlainViews::~PlainViews() {
    if (file)
        sqlite3_close(file);
    if (server)
        PQfinish(server);
}

// Both readers bind from and to as the statement's two parameters. rows counts every kept row, but
// only the first shownRows are formatted, each grid cell into its own string whose length goes
// into textBytes.
PlainViews::Made PlainViews::journal(const std::string& statement, double from, double to, int shownRows) {
    Kept kept;
    if (file)
        keepSqliteRows(file, statement, {from, to}, kept);
    else
        keepServerRows(server, statement, {from, to}, kept);
    Made made;
    made.rows = kept.rows();
    std::string cell;
    for (long r = 0; r < std::min<long>(shownRows, kept.rows()); ++r) {
        for (const JournalColumn& shown : journalColumns) {
            cell.clear();
            const Value& value = kept.at(r, shown.column);
            switch (shown.shown) {
            case AsRead:
                // Server text is taken as UTF-8, file text as Windows-1251.
                appendAsRead(cell, kept, value, server != nullptr);
                break;
            case Number:
                appendNumber(cell, value, true);
                break;
            case ClosingTime:
                // A missing or zero closing time shows the fixed open-state word instead of a
                // date.
                if (value.type == Value::None || numberOf(kept, value) == 0) {
                    cell = "открыт";
                    break;
                }
                [[fallthrough]];
            // A NULL date gives an empty cell, which adds nothing to textBytes.
            case DateTime:
                if (value.type != Value::None)
                    appendDateTime(cell, numberOf(kept, value));
                break;
            }
            made.textBytes += long(cell.size());
        }
    }
    return made;
}

// Reads through the SQLite handle only. Every row is formatted, its cells appended into one string
// with no separators.
PlainViews::Made PlainViews::containers(const std::string& statement, double from, double to) {
    Kept kept;
    keepSqliteRows(file, statement, {from, to}, kept);
    Made made;
    made.rows = kept.rows();
    std::string cell;
    double totalWeight = 0;
    long long totalCount = 0;
    for (long r = 0; r < kept.rows(); ++r) {
        // A nonzero column 3 marks the container closed; its closing date in column 4 is shown
        // only then.
        const bool closed = numberOf(kept, kept.at(r, 3)) != 0;
        cell.clear();
        appendAsRead(cell, kept, kept.at(r, 0), false);
        appendDateTime(cell, numberOf(kept, kept.at(r, 2)));
        const Value& good = kept.at(r, 8);
        // A non-empty text in column 8 is shown first with column 1 in brackets; otherwise column
        // 1 alone.
        if (good.type == Value::Text && good.text.length > 0) {
            appendAsRead(cell, kept, good, false);
            cell += " [";
            appendAsRead(cell, kept, kept.at(r, 1), false);
            cell += ']';
        } else {
            appendAsRead(cell, kept, kept.at(r, 1), false);
        }
        appendNumber(cell, kept.at(r, 5), true);
        appendAsRead(cell, kept, kept.at(r, 6), false);
        if (closed)
            appendDateTime(cell, numberOf(kept, kept.at(r, 4)));
        else
            cell += "открыт";
        appendAsRead(cell, kept, kept.at(r, 7), false);
        // Totals use the raw values, not the formatted text; each row's count is truncated toward
        // zero.
        totalWeight += numberOf(kept, kept.at(r, 5));
        totalCount += (long long)numberOf(kept, kept.at(r, 6));
        made.textBytes += long(cell.size());
    }
    char totals[96];
    // The weight is rounded to three decimals, 12.34567 giving 12.346; snprintf returns the length
    // of the whole line, which is counted even if the 96-byte buffer cut it short.
    made.textBytes += std::snprintf(totals, sizeof totals, "Итого: %ld%.15g%lld", kept.rows(),
                                    std::round(totalWeight * 1000) / 1000, totalCount);
    return made;
}

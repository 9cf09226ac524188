/*
 * Fills SQLite packing databases with generated rows through the raw engine API. fillBenchDatabase
 * writes operators, box types, goods, containers and their items in one transaction, drawing from
 * a generator with a fixed seed, so runs with the same shape write the same rows. buildGoodHistory
 * writes one good's long history with two recursive INSERT … SELECT statements. Both builders
 * first create the file through TTSqlBD and then strip what DatabasePreparation adds, via
 * createUnprepared.
 */
#include "BenchDatabase.h"

#include "data/AnsiText.h"
#include "data/DatabasePreparation.h"
#include "data/DateSerial.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"

#include <sqlite3.h>

#include <QByteArray>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// SQLITE_DONE and SQLITE_ROW pass too, so one helper checks prepare, exec and step results alike.
void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Owns one prepared statement and finalizes it on destruction. run steps it once and resets it,
// and the engine keeps the bindings across a reset, so each row only rebinds what changes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : db(db) {
        // The SQL text itself becomes the error context when preparing fails.
        check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), sql);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& bind(int i, qint64 v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    Statement& bind(int i, double v) {
        sqlite3_bind_double(stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const QByteArray& v) {
        // SQLITE_TRANSIENT makes the engine copy the bytes, so a temporary such as ansi(...) can
        // be bound inside a chained call.
        sqlite3_bind_text(stmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run() {
        check(db, sqlite3_step(stmt), "step");
        sqlite3_reset(stmt);
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

QByteArray ansi(const QString& text) {
    return AnsiText::encode(text);
}

} // namespace

BenchDatabaseFacts fillBenchDatabase(const QString& path, const BenchShape& shape) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        // The engine hands out a handle even when opening fails.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    std::mt19937 random(20240315);
    BenchDatabaseFacts facts;
    try {
        check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");

        // Writes operators 2 through shape.operators; the items later pick their operator from 1
        // through shape.operators.
        Statement user(db, "INSERT INTO tblUsers (fLogin, fFullName, fPass, fRights) VALUES (?, ?, '', 65)");
        for (int u = 2; u <= shape.operators; ++u) {
            const QByteArray login = ansi(QStringLiteral("Оператор %1").arg(u));
            user.bind(1, login).bind(2, login).run();
        }

        Statement type(db, "INSERT INTO tblBoxName (fBoxName, fBoxDec, fEtiketka, fFormatBC, fTypeBC, fTara) "
                           "VALUES (?, '', 'box.fr3', '28SSSSSSWWWW', 0, 0.5)");
        // Adds types 2 to 5; containers later use type 1 + c % 5, which ranges over 1 to 5.
        for (int t = 2; t <= 5; ++t)
            type.bind(1, ansi(QStringLiteral("Ящик %1").arg(t))).run();

        // Prices are indexed by good number, so index 0 is never used; good 1 keeps 25.0 because
        // the loop below starts at 2. Items look their price up here.
        std::vector<double> prices(size_t(shape.goods) + 1, 25.0);
        Statement good(db, "INSERT INTO tblGoodName (fCode, fVesCode, fName, fPrice, fTara, fDateExpire, "
                           "fFormatBC, fEtiketka) VALUES (?, ?, ?, ?, 0.01, 10, '23CCCCCWWWWW', 'good.fr3')");
        // The draw is in kopecks, so prices run from 10.00 to 900.00 in steps of 0.01.
        std::uniform_int_distribution<int> kopecks(1000, 90000);
        for (int g = 2; g <= shape.goods; ++g) {
            prices[size_t(g)] = kopecks(random) / 100.0;
            good.bind(1, QByteArray::number(g))
                .bind(2, QByteArray::number(g))
                .bind(3, ansi(QStringLiteral("Товар №%1").arg(g)))
                .bind(4, prices[size_t(g)])
                .run();
        }

        Statement box(db,
                      "INSERT INTO tblBox (fDateTime, fDateClose, fVes, fCount, fNameId, fIsClose, fUserId, "
                      "fTara, fBarCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement item(
            db, "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, "
                "fOperatorID, fQtty, fTara, fSign, fPriceIn, fPriceOut, fDiscount, fDate, fDateExpire, "
                "fNote, fSrcDocID, fUserId, fUserRealTime, fBarCode, fNumer1, fNumer2) VALUES (8, ?, ?, "
                "1, 1, ?, ?, 0.01, 1, 0, ?, 0, ?, ?, '', 0, ?, ?, ?, ?, ?)");
        std::uniform_int_distribution<int> anyGood(1, shape.goods);
        std::uniform_int_distribution<int> anyOperator(1, shape.operators);
        std::uniform_int_distribution<int> grams(100, 5000);

        facts.firstDay = QDate(2023, 1, 9);
        const double firstSerial = DateSerial::fromDateTime(facts.firstDay.startOfDay());
        const double dayLength = 8.0 / 24; // one shift, from 8 o'clock
        // Every container gets the same count, items / containers rounded down; for example, 1000
        // items over 10 containers gives 100 each.
        const int perContainer = shape.items / shape.containers;
        // The quantity is drawn as 100 to 5000 grams; the item's day is the moment's whole day,
        // and its expiry is 10 days later. The same operator goes into both operator columns. The
        // barcode is a fixed prefix, the grams padded to five digits and a fixed last digit; for
        // example, 2500 grams gives the middle part "02500".
        auto writeItem = [&](qint64 acct, int op, double moment, int num1, int num2, int g) {
            const double qtty = grams(random) / 1000.0;
            const double day = std::floor(moment);
            item.bind(1, acct)
                .bind(2, qint64(g))
                .bind(3, qint64(op))
                .bind(4, qtty)
                .bind(5, prices[size_t(g)])
                .bind(6, day)
                .bind(7, day + 10)
                .bind(8, qint64(op))
                .bind(9, moment)
                .bind(10, QByteArray("2300015") +
                              QByteArray::number(int(qtty * 1000)).rightJustified(5, '0') + '7')
                .bind(11, qint64(num1))
                .bind(12, qint64(num2))
                .run();
        };

        for (int c = 1; c <= shape.containers; ++c) {
            // With 20 containers a day, container 25 falls on day (24 / 20) = 1 in slot 24 % 20 =
            // 4. A slot is (8/24) / 20 of a day, 24 minutes, so the container opens at 8:00 + 96
            // min = 9:36.
            const int day = (c - 1) / shape.containersPerDay;
            const double slot = dayLength / shape.containersPerDay;
            const double opened = firstSerial + day + 8.0 / 24 + ((c - 1) % shape.containersPerDay) * slot;
            // Closing at 95% of the slot leaves a gap before the next container opens.
            const double closed = opened + slot * 0.95;
            // The last container is written open: no closing time, weight, count or barcode, and
            // not closed. Its items are still written below.
            const bool last = c == shape.containers;
            const int op = anyOperator(random);
            const int count = perContainer;
            box.bind(1, opened)
                .bind(2, last ? 0.0 : closed)
                .bind(3, last ? 0.0 : count * 2.5)
                .bind(4, qint64(last ? 0 : count))
                .bind(5, qint64(1 + c % 5))
                .bind(6, qint64(last ? 0 : 1))
                .bind(7, qint64(op))
                .bind(8, last ? 0.0 : 0.5)
                .bind(9, last ? QByteArray()
                              : QByteArray("2800000") + QByteArray::number(c).rightJustified(5, '0') + '0')
                .run();
            std::unordered_map<int, int> perGood;
            for (int k = 1; k <= count; ++k) {
                const int g = anyGood(random);
                // Item k sits at k / (count + 1) of the open span, so no item falls on the opening
                // or closing moment. The last argument numbers the good within this container.
                writeItem(c, op, opened + (closed - opened) * k / (count + 1), k, ++perGood[g], g);
            }
            // Reassigned on every pass, so it ends as the last container's day.
            facts.lastDay = facts.firstDay.addDays(day);
        }
        facts.openContainer = shape.containers;
        // The middle container, for example 5 of 10.
        facts.closedContainer = shape.containers / 2;

        // Items of the mode without containers, packed on the last day, not yet moved into a container.
        std::unordered_map<qint64, int> perGood;
        for (int op = 1; op <= shape.operators; ++op) {
            for (int k = 0; k < shape.looseItemsPerOperator; ++k) {
                // Loose items cycle over goods 1, 2 and 3, with one running number per good shared
                // by all operators. Both number columns get the same value, and account 0 marks an
                // item outside containers.
                const int g = 1 + k % 3;
                const int number = ++perGood[g];
                // 0.7 of the last day is after that day's shift has ended.
                writeItem(0, op, firstSerial + facts.firstDay.daysTo(facts.lastDay) + 0.7, number, number, g);
            }
        }
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return facts;
}

namespace {

// Creates the file through bd, then removes everything DatabasePreparation adds, on a separate
// connection.
void createUnprepared(TTSqlBD& bd, const QString& path) {
    bd.CreateClearBD(path);
    SqliteDatabase raw;
    raw.open(path);
    DatabasePreparation::removeAll(raw);
}

} // namespace

BenchDatabaseFacts buildBenchDatabase(TTSqlBD& bd, const QString& path, const BenchShape& shape) {
    createUnprepared(bd, path);
    return fillBenchDatabase(path, shape);
}

BenchGood buildGoodHistory(TTSqlBD& bd, const QString& path, qint64 history) {
    createUnprepared(bd, path);
    BenchGood good;
    // Today's day serial, taken at midnight; the history ends on this day.
    good.day = qint64(DateSerial::fromDateTime(QDate::currentDate().startOfDay()));
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    try {
        // The flush is off on this connection only, for the bulk build.
        check(db, sqlite3_exec(db, "PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr), "begin");
        Statement goodRow(db, "INSERT INTO tblGoodName (fCode, fVesCode, fName, fPrice, fTara, fDateExpire, "
                              "fFormatBC, fTypeBC, fEtiketka) VALUES ('42', '42', ?, 25.5, 0.01, 10, "
                              "'26AAAAAAAAAA', 0, 'good-format-60x40.fr3')");
        goodRow.bind(1, ansi(QStringLiteral("Сыр весовой"))).run();
        good.id = sqlite3_last_insert_rowid(db);
        // One closed container row that the second batch of items points to.
        check(db,
              sqlite3_exec(db,
                           "INSERT INTO tblBox (fDateTime, fDateClose, fNameId, fIsClose, fUserId) VALUES "
                           "(45000.3, 45000.6, 1, 1, 1)",
                           nullptr, nullptr, nullptr),
              "box");
        const qint64 box = sqlite3_last_insert_rowid(db);
        // All of it inside the engine: a recursive series feeds one INSERT … SELECT.
        Statement items(
            db,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) INSERT INTO "
            "tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, fOperatorID, fQtty, fTara, "
            "fSign, "
            "fPriceIn, fPriceOut, fDiscount, fDate, fDateExpire, fNote, fSrcDocID, fUserId, fUserRealTime, "
            "fBarCode, fNumer1, fNumer2) SELECT 8, ?2, ?3, 1, 1, 1, 0.1 + (i % 4900) / 1000.0, 0.01, 1, 0, "
            "25.5, "
            "0, ?4 - (?1 - i) / 2000, ?4 - (?1 - i) / 2000 + 10, '', 0, 1, ?4 - (?1 - i) / 2000 + 0.3 + (i % "
            "2000) / 8000.0, '26' || substr('0000000000' || i, -10, 10), i, i FROM n");
        // The good's own history: history items outside containers (account 0), ending today.
        items.bind(1, history).bind(2, qint64(0)).bind(3, good.id).bind(4, good.day).run();
        // The same statement again, after run has reset it: history / 10 items, at least 1, of
        // good 1 inside the container, ending the day before.
        items.bind(1, std::max<qint64>(1, history / 10))
            .bind(2, box)
            .bind(3, qint64(1))
            .bind(4, good.day - 1)
            .run();
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return good;
}

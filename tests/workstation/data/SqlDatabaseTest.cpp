#include "data/DbError.h"
#include "data/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class SqlDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("test.sl3"));
    SqliteDatabase db;

    void SetUp() override {
        db.open(path);
        db.exec("CREATE TABLE tblGoods (fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, fName varchar(50), "
                "fPrice real(50,50) NOT NULL DEFAULT 0, fCount integer)");
        db.exec("CREATE TABLE tblBox (fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, fGoodId integer, "
                "fIsClose BOOLEAN NOT NULL DEFAULT 0)");
    }

    QString errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            return e.text();
        }
        return {};
    }
};

TEST_F(SqlDatabaseTest, ReadingRulesFollowDeclaredTypeThenFirstRow) {
    db.exec("INSERT INTO tblGoods (fName, fPrice, fCount) VALUES (?, ?, NULL)",
            {QString("a"), QString("25")});
    db.exec("INSERT INTO tblGoods (fName, fPrice, fCount) VALUES (?, ?, 3)", {QString("b"), 12.5});
    db.exec("INSERT INTO tblBox (fGoodId, fIsClose) VALUES (1, 1)");

    // A text '25' bound to a real column is stored as the literal would be: 25.0.
    const QueryResult goods =
        db.query("SELECT fPrice, fCount, fPrice * 2 AS twice FROM tblGoods ORDER BY fId");
    EXPECT_EQ(goods.value(0, "fPrice"), "25.0");
    EXPECT_EQ(goods.value(0, "fCount"), ""); // declared lower-case integer: the engine's text of NULL
    EXPECT_EQ(goods.value(0, "twice"), "50");
    EXPECT_EQ(goods.value(1, "twice"), "25");
    EXPECT_EQ(goods.value(1, "fPrice"), "12.5");

    // An expression whose first row is NULL reads empty in every row.
    const QueryResult firstNull =
        db.query("SELECT (SELECT MAX(fCount) FROM tblGoods g WHERE g.fId <= tblGoods.fId) AS m FROM tblGoods "
                 "ORDER BY fId");
    EXPECT_EQ(firstNull.value(0, "m"), "");
    EXPECT_EQ(firstNull.value(1, "m"), "");

    // The first row's kind rules the column: a real first row formats later integers as reals too.
    const QueryResult mixed = db.query("SELECT 0.1 + 0.2 AS v UNION ALL SELECT 7 ORDER BY 1");
    EXPECT_EQ(mixed.value(0, "v"), "0.3");
    EXPECT_EQ(mixed.value(1, "v"), "7");

    // BOOLEAN reads as an integer, also as NULL through an outer join.
    const QueryResult joined =
        db.query("SELECT g.fId, b.fIsClose, b.fGoodId FROM tblGoods g LEFT JOIN tblBox b "
                 "ON b.fGoodId = g.fId ORDER BY g.fId");
    EXPECT_EQ(joined.value(0, "fIsClose"), "1");
    EXPECT_EQ(joined.value(1, "fIsClose"), "0");
    EXPECT_EQ(joined.value(1, "fGoodId"), "");
}

// Consecutive rows with the same value share one text; a value that only looks the same (another
// storage class, a NULL) must still read as its own.
TEST_F(SqlDatabaseTest, RepeatedValuesReadAsTheirOwnStorageClass) {
    const QString cyrillic = QString::fromUtf8("Ёж");
    db.exec("CREATE TABLE tblAny (fNo integer, fValue blob)");
    db.exec("INSERT INTO tblAny VALUES (1, 1), (2, 1), (3, 1.0), (4, 1.0), (5, '1.0'), (6, '1.0'), "
            "(7, NULL), (8, 1), (9, 0.0), (10, -0.0), (11, ?), (12, ?), (13, 'x'), (14, -1)",
            {cyrillic, cyrillic});
    const QStringList expected = {"1", "1",   "1.0", "1.0",    "1.0",    "1.0", "",
                                  "1", "0.0", "0.0", cyrillic, cyrillic, "x",   "-1"};
    // The declared column reads the engine's text, the expression column by its first row (an integer).
    const QueryResult rows = db.query("SELECT fValue, fNo % 2 AS odd FROM tblAny ORDER BY fNo");
    ASSERT_EQ(rows.rowCount(), expected.size());
    for (int r = 0; r < rows.rowCount(); ++r) {
        EXPECT_EQ(rows.value(r, 0), expected.at(r)) << r;
        EXPECT_EQ(rows.value(r, 1), QString::number((r + 1) % 2)) << r;
    }
}

TEST_F(SqlDatabaseTest, TextsAreStoredAsWindows1251AndComeBackUnchanged) {
    const QStringList texts = {QString::fromUtf8("Сыр «Российский» ёЁ №5"),
                               "O'Brien'; DROP TABLE tblGoods; --", "", "\"quoted\" and \\ backslash"};
    for (const QString& text : texts)
        db.exec("INSERT INTO tblGoods (fName) VALUES (?)", {text});

    const QueryResult rows = db.query("SELECT fName, CAST(fName AS BLOB) AS raw FROM tblGoods ORDER BY fId");
    ASSERT_EQ(rows.rowCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows.value(i, "fName"), texts[i]);
    EXPECT_TRUE(db.tableExists("TBLGOODS"));

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT CAST(fName AS BLOB) FROM tblGoods WHERE fId = 1", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                           sqlite3_column_bytes(stmt, 0));
    EXPECT_EQ(bytes.left(4), QByteArray("\xD1\xFB\xF0\x20")); // "Сыр " in Windows-1251
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(SqlDatabaseTest, UnrepresentableTextIsRefusedAndNothingStored) {
    const QString text = QString::fromUtf8("Käse 😀");
    const QString error = errorOf([&] {
        Transaction t(db);
        db.exec("INSERT INTO tblGoods (fName) VALUES ('x')");
        db.exec("INSERT INTO tblGoods (fName) VALUES (?)", {text});
        t.commit();
    });
    EXPECT_TRUE(error.contains(text)) << error.toStdString();
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM tblGoods").value(0, "n"), "0");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SqlDatabaseTest, EngineErrorsCarryTheDataLayerTexts) {
    EXPECT_EQ(
        errorOf([&] { db.query("SELECT * FROM tblMissing"); }),
        "Could not prepare SQL statement.\nError [1]: SQL logic error.\n\"SELECT * FROM tblMissing\": no "
        "such table: tblMissing");
    EXPECT_EQ(errorOf([&] { db.exec("DELETE FROM tblMissing"); }),
              "Error executing SQL.\nError [1]: SQL logic error.\n\"DELETE FROM tblMissing\": no such table: "
              "tblMissing");
    EXPECT_EQ(
        errorOf([&] { db.exec("INSERT INTO tblGoods (fId, fName) VALUES (1, 'a'), (1, 'b')"); }),
        "Error executing SQL statement.\nError [19]: constraint failed.\n\"INSERT INTO tblGoods (fId, fName) "
        "VALUES (1, 'a'), (1, 'b')\": UNIQUE constraint failed: tblGoods.fId");

    const QString badPath = dir.filePath("no/such/folder/x.sl3");
    EXPECT_EQ(errorOf([&] { db.open(badPath); }),
              QString("Failed to open database \"%1\" : unable to open database file").arg(badPath));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(errorOf([&] { db.query("SELECT 1"); }), QString::fromUtf8("База данных не открыта."));
}

TEST_F(SqlDatabaseTest, ShortLockOfAnotherWorkstationIsWaitedFor) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO tblGoods (fName) VALUES ('theirs')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::thread otherWorkstation([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const QString readError = errorOf([&] { db.query("SELECT fName FROM tblGoods"); });
    const QString writeError =
        errorOf([&] { db.writeInTransaction("INSERT INTO tblGoods (fName) VALUES ('ours')", {}); });
    otherWorkstation.join();
    sqlite3_close(other);
    EXPECT_EQ(readError, QString());
    EXPECT_EQ(writeError, QString());
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM tblGoods").value(0, "n"), "2");
}

TEST_F(SqlDatabaseTest, LockHeldLongerThanTheWaitFailsAsBusy) {
    db.setBusyTimeout(100);
    db.exec("INSERT INTO tblGoods (fName) VALUES ('a')");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const QString queryError = errorOf([&] { db.query("SELECT fName FROM tblGoods"); });
    EXPECT_TRUE(queryError.startsWith("Could not prepare SQL statement.\nError [5]: SQLite is Busy.\n"))
        << queryError.toStdString();
    const QString writeError = errorOf([&] {
        Transaction t(db);
        db.exec("INSERT INTO tblGoods (fName) VALUES ('b')");
        t.commit();
    });
    EXPECT_TRUE(writeError.contains("SQLite is Busy")) << writeError.toStdString();
    EXPECT_FALSE(db.inTransaction());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM tblGoods").value(0, "n"), "1");
}

// Statements are kept prepared between calls: a kept one must hold no lock between them, and must follow
// changes of the schema made by another connection.
TEST_F(SqlDatabaseTest, KeptStatementsHoldNoLockAndFollowTheSchema) {
    db.exec("INSERT INTO tblGoods (fName) VALUES ('a')");
    const QString read = QStringLiteral("SELECT * FROM tblGoods ORDER BY fId");
    EXPECT_EQ(db.query(read).columns().size(), 4);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    // Nothing of ours is left open: another connection writes at once.
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN EXCLUSIVE; ALTER TABLE tblGoods ADD COLUMN fNote varchar(10) DEFAULT "
                           "'x'; INSERT INTO tblGoods (fName) VALUES ('b'); COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QueryResult after = db.query(read);
    EXPECT_EQ(after.columns().size(), 5);
    EXPECT_EQ(after.rowCount(), 2);
    EXPECT_EQ(after.value(1, "fNote"), "x");
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE tblGoods", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(errorOf([&] { db.query(read); }).contains("no such table: tblGoods"));

    // A kept statement that failed half-way is whole again for the next call.
    db.exec("CREATE TABLE tblGoods (fId integer PRIMARY KEY, fName varchar(50) NOT NULL)");
    const QString insert = QStringLiteral("INSERT INTO tblGoods (fName) VALUES (?)");
    EXPECT_FALSE(errorOf([&] { db.exec(insert, {SqlValue()}); }).isEmpty());
    db.exec(insert, {QString("c")});
    EXPECT_EQ(db.query("SELECT fName FROM tblGoods").value(0, 0), "c");
}

// While another workstation of ours prepares the file, its lock is waited for beyond the usual time, and
// the wait is told as it goes and once when it is over.
TEST_F(SqlDatabaseTest, ALockOfAPreparingWorkstationIsWaitedForWithAStatusInsteadOfAnError) {
    db.setBusyTimeout(200);
    std::vector<LockWait> told;
    db.setLockWaitObserver([&](const LockWait& wait) { told.push_back(wait); });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString marker = SqliteDatabase::preparingMarkerPath(path);
    const auto beat = [&marker](int n) {
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(n) + ' ' + QByteArray::number(n * 8) + " host\n");
    };
    beat(0);
    std::thread preparing([&] {
        for (int n = 1; n < 12; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            beat(n);
        }
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        QFile::remove(marker);
    });
    EXPECT_EQ(errorOf([&] { db.writeInTransaction("INSERT INTO tblGoods (fName) VALUES ('ours')", {}); }),
              QString());
    preparing.join();
    sqlite3_close(other);
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(told.front().waiting);
    EXPECT_TRUE(told.front().othersPreparing);
    EXPECT_GE(told[told.size() - 2].elapsedMs, 700);
    EXPECT_GE(told[told.size() - 2].othersPercent, 8);
    EXPECT_FALSE(told.back().waiting);

    // A marker whose text no longer changes belongs to a workstation that died: the wait ends as usual.
    QFile stale(marker);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("7 50 host\n");
    stale.close();
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    db.setBusyTimeout(100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(errorOf([&] { db.query("SELECT fName FROM tblGoods"); }).contains("SQLite is Busy"));
    // Liveness bound: the wait for a dead workstation's lock ends, as the busy timeout says.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(SqlDatabaseTest, TransactionsRollBackUnlessCommitted) {
    {
        Transaction t(db);
        db.exec("INSERT INTO tblGoods (fName) VALUES ('gone')");
        EXPECT_EQ(errorOf([&] { db.begin(); }), "Transaction already open");
    }
    {
        Transaction t(db);
        db.exec("INSERT INTO tblGoods (fName) VALUES ('kept')");
        t.commit();
    }
    const QueryResult rows = db.query("SELECT fName FROM tblGoods");
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, 0), "kept");
    EXPECT_EQ(db.lastInsertRowId(), 1); // the rolled-back row gave its number back

    // Closing with a transaction open rolls it back.
    db.begin();
    db.exec("INSERT INTO tblGoods (fName) VALUES ('dropped')");
    db.close();
    db.open(path);
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM tblGoods").value(0, 0), "1");
}

TEST_F(SqlDatabaseTest, ParameterCountMustMatch) {
    EXPECT_FALSE(errorOf([&] { db.exec("INSERT INTO tblGoods (fName) VALUES (?)"); }).isEmpty());
    EXPECT_FALSE(
        errorOf([&] { db.exec("INSERT INTO tblGoods (fName) VALUES ('a')", {QString("b")}); }).isEmpty());
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM tblGoods").value(0, 0), "0");
}

} // namespace

namespace {

// The operator reads one plain Russian line for each fault of the file; the engine's English and the
// statement stay in the error's details, for the log and the administrator.
TEST(DbErrorCauses, EachFaultOfTheFileIsToldInRussianWithTheEnginesTextKeptApart) {
    QTemporaryDir dir;
    const auto failure = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            return std::optional<DbError>(e);
        }
        return std::optional<DbError>();
    };

    SqliteDatabase db;
    const auto missingFolder = failure([&] { db.open(dir.filePath("no/such/folder/x.sl3")); });

    QFile text(dir.filePath("notes.sl3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    db.open(text.fileName());
    const auto notADatabase = failure([&] { db.query("SELECT 1 FROM sqlite_master"); });

    const QString ok = dir.filePath("ok.sl3");
    db.open(ok);
    db.exec("CREATE TABLE t (a)");
    db.exec("PRAGMA query_only = 1");
    const auto readOnly = failure([&] { db.exec("INSERT INTO t VALUES (1)"); });
    db.exec("PRAGMA query_only = 0");

    db.setBusyTimeout(50);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ok.toUtf8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto busy = failure([&] { db.query("SELECT a FROM t"); });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const auto refused = failure([&] { db.exec("SELECT nothing FROM nowhere"); });

    // A disk with no room left, as the engine meets it: the file may not grow by another page.
    db.exec("CREATE TABLE big (b)");
    const int pages = db.query("PRAGMA page_count").value(0, 0).toInt();
    db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    const auto diskFull = failure([&] { db.exec("INSERT INTO big VALUES (zeroblob(100000))"); });

    // Another program deletes the file while it is open: the write has nowhere to go.
    const QString doomed = dir.filePath("doomed.sl3");
    db.open(doomed);
    db.exec("CREATE TABLE t (a)");
    ASSERT_TRUE(QFile::remove(doomed));
    const auto deleted = failure([&] { db.exec("INSERT INTO t VALUES (1)"); });

    const struct {
        const char* what;
        std::optional<DbError> error;
        DbError::Cause cause;
        const char* shown;
        const char* detail;
    } cases[] = {
        {"missing folder", missingFolder, DbError::Cause::CannotOpen,
         "Не удалось открыть или создать файл базы данных: проверьте, что папка существует и что есть права "
         "на запись в неё.",
         "unable to open database file"},
        {"not a database", notADatabase, DbError::Cause::NotADatabase,
         "Файл не является базой данных или повреждён.", "file is not a database"},
        {"read-only", readOnly, DbError::Cause::ReadOnly,
         "Файл базы данных доступен только для чтения: изменения не могут быть сохранены.", "readonly"},
        {"locked", busy, DbError::Cause::Busy,
         "База данных занята другим рабочим местом. Повторите действие чуть позже.", "SQLite is Busy"},
        {"a statement the tables do not have", refused, DbError::Cause::Other,
         "Запрос к базе данных не подходит к её таблицам.", "syntax error"},
        {"disk full", diskFull, DbError::Cause::Other,
         "Диск заполнен: изменения не сохранены. Освободите место на диске.", "database or disk is full"},
        {"deleted while open", deleted, DbError::Cause::FileGone,
         "Файл базы данных удалён или заменён другим, пока программа с ним работала.", "readonly"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.error.has_value()) << c.what;
        EXPECT_EQ(c.error->cause(), c.cause) << c.what;
        EXPECT_EQ(c.error->shownText(), QString::fromUtf8(c.shown)) << c.what;
        EXPECT_TRUE(c.error->text().contains(QString::fromUtf8(c.detail))) << c.error->text().toStdString();
    }
}

// A file another program put in place of the open one (a copy brought back, a share mounted again) is
// found again by its path at the next statement: the station goes on without being restarted, and a file
// that is not there is never made anew as an empty one.
TEST(DbErrorCauses, AFileReplacedOrGoneWhileOpenIsOpenedAgainByItsPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shop.sl3");
    const QString copy = dir.filePath("copy.sl3");
    SqliteDatabase db;
    db.open(path);
    db.exec("CREATE TABLE t (a)");
    db.exec("INSERT INTO t VALUES ('before')");
    db.close();
    ASSERT_TRUE(QFile::copy(path, copy));
    db.open(path);

    ASSERT_TRUE(QFile::remove(path));
    const auto writeAfterDeletion = [&] {
        try {
            db.exec("INSERT INTO t VALUES ('lost')");
        } catch (const DbError& e) {
            return e.cause();
        }
        return DbError::Cause::Other;
    };
    EXPECT_EQ(writeAfterDeletion(), DbError::Cause::FileGone);
    // Still gone: told so, and no empty file appears at the path.
    EXPECT_EQ(writeAfterDeletion(), DbError::Cause::FileGone);
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(QFile::copy(copy, path));
    db.exec("INSERT INTO t VALUES ('after')");
    EXPECT_EQ(db.query("SELECT group_concat(a, ',') FROM t").value(0, 0), "before,after");
}

} // namespace

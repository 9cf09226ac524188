/*
 * Runs the same checks on SQLite and on a Postgres server through the SqlDatabase interface, so
 * that both engines give the same cell texts, keep the same Windows-1251 rule, roll back in the
 * same way and report the same error causes. The fixture is parameterised by Engine. SetUp builds
 * the packing database with TTSqlBD at the EngineTarget's target and then opens a separate
 * connection, db, which every test writes and reads through. TearDown needs its two steps in this
 * order: the test's connection is released first, and only then does TTSqlBD let go of its
 * database.
 */
#include "PackingDbTest.h"

#include "data/DatabaseSchema.h"
#include "data/DbError.h"
#include "data/SqlDatabase.h"

#include "support/TestServer.h"

#include <QRegularExpression>

#include <memory>

namespace {

// The packing database on each engine, made by the data store, and a second connection to it.
class SqlEngineTest : public testing::TestWithParam<Engine> {
protected:
    // Owned for the whole test; target() names the database that bd creates, and open() gives the
    // connection under test.
    std::unique_ptr<EngineTarget> place;
    TTSqlBD bd;
    std::unique_ptr<SqlDatabase> db;

    void SetUp() override {
        // Only the server engine can be skipped, and only when no cluster connection is
        // configured; the SQLite runs always go ahead.
        if (GetParam() == Engine::Postgres && testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        place = std::make_unique<EngineTarget>(GetParam());
        // Only the server engine is opened before CreateClearBD; the SQLite target goes straight
        // to CreateClearBD.
        if (GetParam() == Engine::Postgres)
            bd.OpenServer(place->target());
        bd.CreateClearBD(place->target());
        db = place->open();
    }
    void TearDown() override {
        // Dropping the test's connection first leaves nothing of the test holding the database
        // when bd leaves it.
        db.reset();
        bd.OpenBD(QString()); // no database active, so the server database can go
    }
};

// Pages, labels and CSV show what these texts say, so both engines must give the same ones.
TEST_P(SqlEngineTest, ValuesReadAsTheSameTextsOnEveryEngine) {
    // The box's fTara is bound as the text "25" and reads back as "25.0" in the boxed row.
    db->exec("INSERT INTO tblBox (fDateTime, fNameId, fIsClose, fUserId, fTara) VALUES (?, 1, '0', 1, ?)",
             {45366.5, QString("25")});
    db->exec(
        "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerId, fObjectId, fOperatorId, fQtty, "
        "fTara, fSign, fPriceOut, fNumer1, fNumer2) VALUES (8, 0, 1, 1, 1, 1, ?, 0.25, 1, 25, 1, 1)",
        {1.5});
    db->exec(
        "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerId, fObjectId, fOperatorId, fQtty, "
        "fTara, fSign, fPriceOut, fNumer1, fNumer2) VALUES (8, 1, 1, 1, 1, 1, 2, 0, 1, 0.1, 1, 1)");

    // Worked numbers: in the loose row, gross is 1.5 + 0.25 = 1.75 and cost is round(1.5 * 25, 2)
    // = 37.5; in the boxed row, gross 2 + 0 reads "2" and cost 2 * 0.1 reads "0.2"; fNext is MAX
    // over no rows plus 1, which is NULL and reads empty.
    const QueryResult rows = db->query(
        "SELECT t1.fQtty, t1.fNumer2, (t1.fQtty + t1.fTara) AS fGross, round(t1.fQtty * t1.fPriceOut, 2) AS "
        "fCost, t0.fIsClose, t0.fTara, t0.fBarCode, t1.fNote, (SELECT MAX(fNumer2) + 1 FROM tblOperations o "
        "WHERE o.fAcct = 7) AS fNext FROM tblOperations t1 LEFT JOIN tblBox t0 ON t0.fId = t1.fAcct ORDER BY "
        "t1.fId");
    ASSERT_EQ(rows.rowCount(), 2);
    const QStringList loose = {"1.5", "1", "1.75", "37.5", "0", "", "", "", ""};
    const QStringList boxed = {"2.0", "1", "2", "0.2", "0", "25.0", "", "", ""};
    EXPECT_EQ(rows.row(0), loose);
    EXPECT_EQ(rows.row(1), boxed);
    // Sums read as the sums of the file: an integer sum as an integer, a real one in the general form.
    const QueryResult sums =
        db->query("SELECT COUNT(fId), SUM(fNumer1), round(SUM(fQtty), 3), round(SUM(fQtty) / 3, 3) "
                  "FROM tblOperations");
    // COUNT and SUM(fNumer1) = 1 + 1 are integers; SUM(fQtty) = 1.5 + 2 = 3.5; 3.5 / 3 = 1.1666…
    // rounds to 1.167.
    EXPECT_EQ(sums.row(0), (QStringList{"2", "2", "3.5", "1.167"}));
}

TEST_P(SqlEngineTest, TextsComeBackAsWrittenAndOnlyWindows1251TextIsTaken) {
    const QStringList texts = {QString::fromUtf8("Сыр «Российский» ёЁ №5"),
                               "O'Brien'; DROP TABLE tblGoodName; --", "", "what? \"quoted\" and \\ $1"};
    // The quoted '?' is a literal, so each statement has one placeholder for its one value, and
    // fDesc reads back "?".
    for (const QString& text : texts)
        db->exec("INSERT INTO tblObjects (fName, fDesc) VALUES (?, '?')", {text});
    // fId > 1 skips the object row the new database already holds, which is why the count at the
    // end is texts.size() + 1.
    const QueryResult rows = db->query("SELECT fName, fDesc FROM tblObjects WHERE fId > 1 ORDER BY fId");
    ASSERT_EQ(rows.rowCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(rows.value(i, 0), texts[i]);
        EXPECT_EQ(rows.value(i, 1), "?");
    }
    // Catalogue names compare without case, as in the file.
    EXPECT_EQ(db->query("SELECT fId FROM tblUsers WHERE fLogin = ?", {QString("ADMIN")}).rowCount(), 1);

    // Text with characters outside Windows-1251 is refused with a DbError, and the count below
    // shows that no row was added.
    EXPECT_THROW(
        db->exec("INSERT INTO tblObjects (fName, fDesc) VALUES (?, '')", {QString::fromUtf8("Käse 😀")}),
        DbError);
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM tblObjects").value(0, 0), QString::number(texts.size() + 1));
}

TEST_P(SqlEngineTest, TransactionsKeepAllOrNothingAndGiveRowNumbers) {
    // The seeded object holds fId 1, so the first new row gets 2.
    const qint64 first = db->writeInTransaction("INSERT INTO tblObjects (fName, fDesc) VALUES ('a', '')", {});
    EXPECT_EQ(first, 2);
    // An UPDATE adds no row, so writeInTransaction gives back the same number as the insert before
    // it.
    EXPECT_EQ(db->writeInTransaction("UPDATE tblObjects SET fDesc = 'b' WHERE fId = 2", {}), first);
    // The failing statement throws before commit, so the Transaction is left uncommitted; the row
    // 'c' is then gone and the count stays at 2.
    try {
        Transaction t(*db);
        db->exec("INSERT INTO tblObjects (fName, fDesc) VALUES ('c', '')");
        db->exec("INSERT INTO tblNoSuchTable (fName) VALUES ('d')");
        t.commit();
        FAIL() << "the second statement must fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("tblNoSuchTable", Qt::CaseInsensitive)) << e.text().toStdString();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM tblObjects").value(0, 0), "2");
    // One placeholder with no values is refused, even for a SELECT run through exec.
    EXPECT_THROW(db->exec("SELECT fId FROM tblObjects WHERE fId = ?", {}), DbError);
    EXPECT_TRUE(db->tableExists("TBLOPERATIONS"));
    EXPECT_FALSE(db->tableExists("tblNoSuchTable"));
    EXPECT_EQ(bd.getVersionDB(), currentDbVersion);
}

// A caller that retries on a repeated key must not retry a refusal that no new read can cure: it would
// repeat the same failure for ever.
TEST_P(SqlEngineTest, ARepeatedKeyIsTellableFromOtherRefusalsAndTheTransactionCanBeTriedAgain) {
    const struct {
        const char* what;
        const char* sql;
        DbError::Cause cause;
    } cases[] = {
        {"key already there", "INSERT INTO tblObjects (fId, fName, fDesc) VALUES (1, 'b', '')",
         DbError::Cause::Duplicate},
        {"a required value missing", "INSERT INTO tblObjects (fName, fDesc) VALUES (NULL, '')",
         DbError::Cause::Other},
        {"no such table", "INSERT INTO tblNoSuchTable (fId) VALUES (1)", DbError::Cause::Other},
        {"no such column", "INSERT INTO tblObjects (fNoSuchColumn) VALUES (1)", DbError::Cause::Other},
    };
    // Each case first inserts a valid row in the same transaction; that row must be rolled back
    // with the refused statement, so the count at the end is still the single seeded row.
    for (const auto& c : cases) {
        try {
            Transaction refused(*db);
            db->exec("INSERT INTO tblObjects (fName, fDesc) VALUES ('a', '')");
            db->exec(c.sql);
            refused.commit();
            ADD_FAILURE() << c.what << ": the statement must be refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.cause(), c.cause) << c.what << ": " << e.text().toStdString();
            // The operator's line names neither the statement nor the engine's English.
            EXPECT_FALSE(e.shownText().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                << c.what << ": " << e.shownText().toStdString();
            // The details keep the statement, shown here by its first 20 characters.
            EXPECT_TRUE(e.text().contains(QLatin1String(c.sql).left(20))) << c.what;
        }
        EXPECT_FALSE(db->inTransaction()) << c.what;
    }
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM tblObjects").value(0, 0), "1");
    // The next try with a key read afresh stores its rows.
    Transaction retried(*db);
    // The key is read inside the new transaction; with only the seeded row 1 left, MAX(fId) + 1 is
    // 2.
    const QString next = db->query("SELECT MAX(fId) + 1 FROM tblObjects").value(0, 0);
    db->exec("INSERT INTO tblObjects (fId, fName, fDesc) VALUES (?, 'b', '')", {next.toLongLong()});
    retried.commit();
    EXPECT_EQ(db->query("SELECT fName FROM tblObjects WHERE fId = 2").value(0, 0), "b");
}

// Each test runs once per engine, and engineName names each run.
INSTANTIATE_TEST_SUITE_P(Engines, SqlEngineTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

} // namespace

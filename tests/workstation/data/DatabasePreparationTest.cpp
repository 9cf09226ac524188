#include "LegacyDatabase.h"
#include "PackingDbTest.h"

#include "data/ContainerStatements.h"
#include "data/DatabasePreparation.h"
#include "data/DbError.h"
#include "data/SqliteDatabase.h"

#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

using DatabasePreparationTest = PackingDbTest;

// The totals outside containers as the statement that sums the items afresh reads them.
QStringList summedAfresh(SqlDatabase& db, qint64 good, qint64 user) {
    const QueryResult rows = db.query(ContainerStatements::looseTotalsSummed, {good, user});
    QStringList totals;
    for (int c = 0; c < 4; ++c)
        totals << (rows.value(0, c).isEmpty() ? QStringLiteral("0") : rows.value(0, c));
    return totals;
}

QStringList kept(TTSqlBD& bd, qint64 good, qint64 user) {
    const ContainerState state = bd.GetConteinerStateCont0(QString::number(user), QString::number(good));
    return {state.sCount, state.sVesNetto, state.sVesGross, state.sCost};
}

// Items written by this program and, without knowing of the totals, by another one on the same file
// (as a Windows workstation would), added, changed, moved into containers and deleted: the totals the
// file keeps read the same as summing the items afresh, for every good and operator.
// The data store without the flush of commits: what is tested here is what the statements store.
class QuickStore : public TTSqlBD {
public:
    void withoutFlush() { db.exec(QStringLiteral("PRAGMA synchronous = OFF")); }
};

TEST_F(DatabasePreparationTest, KeptTotalsReadAsTheSumsWhateverProgramWrites) {
    ASSERT_TRUE(DatabasePreparation::looseTotalsKept(raw));
    QuickStore bd;
    bd.setHost(&host);
    bd.OpenBD(path);
    bd.withoutFlush();
    const qint64 goods[] = {addGood(QStringLiteral("Сыр")).toLongLong(),
                            addGood(QStringLiteral("Молоко")).toLongLong()};
    ASSERT_EQ(bd.CreateNewUser(), 2); // the second operator packing
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> windows(other, sqlite3_close);
    sqlite3_exec(windows.get(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    const auto foreign = [&](const QString& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(windows.get(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << " in " << sql.toStdString();
    };

    QRandomGenerator random(20240315);
    for (int step = 0; step < 400; ++step) {
        const qint64 good = goods[random.bounded(2)];
        const qint64 user = 1 + random.bounded(2);
        const QString qtty = QString::number(random.bounded(1, 5000) / 1000.0, 'f', 3);
        const QString price = QString::number(random.bounded(100, 90000) / 100.0, 'f', 2);
        switch (random.bounded(7)) {
        case 0:
        case 1:
            host.userId = QString::number(user);
            pack(0, QString::number(good), qtty, QStringLiteral("0.015"), price);
            break;
        case 2:
            foreign(QStringLiteral(
                        "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, "
                        "fOperatorID, fQtty, fTara, fSign, fPriceOut, fUserId) VALUES (8, 0, %1, 1, 1, "
                        "%2, '%3', 0.01, 1, %4, %2)")
                        .arg(good)
                        .arg(user)
                        .arg(qtty, price));
            break;
        case 3:
            foreign(QStringLiteral("UPDATE tblOperations SET fQtty = %1, fPriceOut = %2 WHERE fId = (SELECT "
                                   "MAX(fId) FROM tblOperations WHERE fGoodId = %3)")
                        .arg(qtty, price)
                        .arg(good));
            break;
        case 4:
            foreign(
                QStringLiteral("DELETE FROM tblOperations WHERE fId = (SELECT MIN(fId) FROM tblOperations "
                               "WHERE fAcct = 0 AND fUserId = %1)")
                    .arg(user));
            break;
        case 5: {
            // Closing in the mode without containers: the operator's loose items of the good move.
            const qint64 box = bd.createBoxForGoodId(QString::number(good), QStringLiteral("1")).id;
            bd.UpdateGoodInNewConteyner0(QString::number(user), QString::number(good), QString::number(box));
            break;
        }
        case 6:
            // Back out of a container, to another operator, or to another operation type.
            foreign(
                QStringLiteral("UPDATE tblOperations SET fAcct = 0, fUserId = %1, fOperType = %2 WHERE fId "
                               "IN (SELECT fId FROM tblOperations ORDER BY fId DESC LIMIT 3)")
                    .arg(user)
                    .arg(random.bounded(4) == 0 ? 9 : 8));
            break;
        }
        for (const qint64 g : goods) {
            for (qint64 u = 1; u <= 2; ++u)
                ASSERT_EQ(kept(bd, g, u), summedAfresh(raw, g, u))
                    << "step " << step << " good " << g << " user " << u;
        }
    }
    EXPECT_GT(summedAfresh(raw, goods[0], 1).first().toInt() + summedAfresh(raw, goods[1], 2).first().toInt(),
              0);
}

// A file a Windows workstation wrote holds none of the workstation's additions: opening it adds them,
// with the totals of the items it already holds, and tells other workstations while it works.
TEST(DatabasePreparation, AnOlderFileGetsItsIndexesAndTotalsOnceWithProgress) {
    LegacyDatabase legacy;
    SqliteDatabase file;
    file.open(legacy.path());
    file.exec(QStringLiteral("INSERT INTO tblGoodName (fCode, fName) VALUES ('7', 'Сыр')"));
    const qint64 good = file.lastInsertRowId();
    for (int i = 0; i < 50; ++i)
        file.exec(
            QStringLiteral("INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, "
                           "fOperatorID, fQtty, fTara, fSign, fPriceOut, fUserId) VALUES (8, ?, ?, 1, 1, 1, "
                           "0.25, 0.01, 1, 30, 1)"),
            {qint64(i % 5 == 0 ? 3 : 0), good});
    ASSERT_TRUE(DatabasePreparation::needed(file));

    QList<int> seen;
    bool markerWhileWorking = false;
    const QString marker = SqliteDatabase::preparingMarkerPath(legacy.path());
    {
        SqliteDatabase worker;
        worker.open(legacy.path());
        DatabasePreparation::run(worker, [&](int percent) {
            seen << percent;
            markerWhileWorking = markerWhileWorking || QFile::exists(marker);
        });
    }
    EXPECT_TRUE(markerWhileWorking);
    EXPECT_FALSE(QFile::exists(marker));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FALSE(DatabasePreparation::needed(file));
    EXPECT_TRUE(DatabasePreparation::looseTotalsKept(file));
    EXPECT_EQ(file.query(QStringLiteral(
                             "SELECT fCount, fQttyMicro, fCostKop FROM tblLooseTotals WHERE fGoodId = ?"),
                         {good})
                  .row(0),
              QStringList({"40", "10000000", "30000"}));

    // A second run finds nothing to do and changes nothing.
    const QString schema =
        file.query(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).value(0, 0);
    DatabasePreparation::run(file, {});
    EXPECT_EQ(file.query(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).value(0, 0),
              schema);

    // A changed or half-removed set of triggers is made anew, with totals summed afresh.
    file.exec(QStringLiteral("DROP TRIGGER trgLooseTotalsDelete"));
    file.exec(QStringLiteral("DELETE FROM tblOperations WHERE fAcct = 0 AND fId % 2 = 0"));
    EXPECT_FALSE(DatabasePreparation::looseTotalsKept(file));
    DatabasePreparation::run(file, {});
    EXPECT_EQ(
        file.query(QStringLiteral("SELECT fCount FROM tblLooseTotals WHERE fGoodId = ?"), {good}).value(0, 0),
        QStringLiteral("20"));

    DatabasePreparation::removeAll(file);
    EXPECT_EQ(
        file.query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'idx%' OR name LIKE "
                                  "'%LooseTotals%'"))
            .value(0, 0),
        QStringLiteral("0"));
}

} // namespace

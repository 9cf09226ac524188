// A packing process killed at random moments never leaves the database damaged or an item half-stored:
// after each kill the file passes the engine's integrity check, every item has its barcode and running
// numbers, no running number is given twice, and the data store opens the file as usual; with the rollback
// journal and with the write-ahead log, whose committed items lie in the log beside the file at the kill.
#include "PackingFile.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

QString firstCell(SqlDatabase& db, const QString& sql) {
    return db.query(sql).value(0, 0);
}

class CrashConsistency : public ::testing::TestWithParam<const char*> {};

TEST_P(CrashConsistency, KilledWhilePackingLeavesEveryStoredItemWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packing.sl3"));
    const QString goodId = createPackingFileWithOneGood(path);

    constexpr int kKills = 50;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess child;
        QStringList arguments{path, goodId};
        if (QByteArrayView(GetParam()) == "wal")
            arguments << QStringLiteral("--wal");
        child.start(QStringLiteral(PACK_LOOP_PROGRAM), arguments);
        ASSERT_TRUE(child.waitForReadyRead(30000))
            << "kill " << kill << ": " << child.readAllStandardError().toStdString();
        QThread::msleep(QRandomGenerator::global()->bounded(1, 120));
        child.kill(); // SIGKILL: no destructor, no rollback, no flush
        ASSERT_TRUE(child.waitForFinished(10000));

        SqliteDatabase db;
        db.open(path);
        ASSERT_EQ(firstCell(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"))
            << "kill " << kill;
        ASSERT_EQ(firstCell(db, QStringLiteral("PRAGMA journal_mode")),
                  QLatin1String(QByteArrayView(GetParam()) == "wal" ? "wal" : "delete"))
            << "kill " << kill;
        EXPECT_EQ(firstCell(db, QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fOperType = 8 AND "
                                               "(fBarCode IS NULL OR fBarCode = '' OR fNumer1 IS NULL OR "
                                               "fNumer2 IS NULL)")),
                  QStringLiteral("0"))
            << "kill " << kill;
        EXPECT_EQ(
            firstCell(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT fAcct, fNumer1 FROM tblOperations "
                                         "WHERE fOperType = 8 GROUP BY fAcct, fNumer1 HAVING COUNT(*) > 1)")),
            QStringLiteral("0"))
            << "kill " << kill;
        EXPECT_EQ(firstCell(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT fAcct, fGoodId, fNumer2 FROM "
                                               "tblOperations WHERE fOperType = 8 GROUP BY fAcct, fGoodId, "
                                               "fNumer2 HAVING COUNT(*) > 1)")),
                  QStringLiteral("0"))
            << "kill " << kill;
        EXPECT_EQ(
            firstCell(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT fBarCode FROM tblOperations WHERE "
                                         "fOperType = 8 GROUP BY fBarCode HAVING COUNT(*) > 1)")),
            QStringLiteral("0"))
            << "numbered codes are unique, kill " << kill;
        db.close();

        TTSqlBD reopened;
        EXPECT_NO_THROW(reopened.OpenBD(path)) << "kill " << kill;
    }
    SqliteDatabase db;
    db.open(path);
    // Every run stored at least its first item before it was killed.
    const int stored =
        firstCell(db, QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fOperType = 8")).toInt();
    EXPECT_GE(stored, kKills);
    std::printf("%d kills, %d items stored, every one whole\n", kKills, stored);
}

INSTANTIATE_TEST_SUITE_P(Journal, CrashConsistency, ::testing::Values("rollback", "wal"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace

// Four workstations packing into one database on a server at once, two goods, half of them into one shared
// container and half outside containers, while the server restarts and the container is closed: every
// press that reported success is stored once and whole, no running number or barcode is given twice, and
// the closed container's totals are the sums of its items.
#include "OwnCluster.h"
#include "PackingFile.h"
#include "PackingStations.h"
#include "data/DbError.h"
#include "data/PostgresDatabase.h"
#include "data/TTSqlBD.h"
#include "support/StillHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

QString cell(SqlDatabase& db, const QString& sql) {
    return db.query(sql).value(0, 0);
}

TEST(ServerStations, FourStationsPackThroughARestartWithoutLossOrRepeat) {
    constexpr int Seconds = 8;
    QTemporaryDir dir;
    OwnCluster cluster(dir.filePath(QStringLiteral("cluster")));
    if (!cluster.isRunning())
        GTEST_SKIP() << "no PostgreSQL cluster could be started (scripts/setup installs the server)";
    const QString shop = cluster.newDatabase(QStringLiteral("shop"));
    qint64 box = 0;
    const QStringList goods = createServerPackingDatabaseWithTwoGoods(shop, &box);

    PackingStations stations(shop, goods, box, Seconds);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(cluster.restart());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Closed while two stations still pack into it: what they press afterwards is refused.
    StillHost host;
    TTSqlBD closer;
    closer.setHost(&host);
    closer.OpenServer(shop);
    closer.CloseConteyner(box, QString());

    const PackingStations::Outcome outcome = stations.finish();
    ASSERT_TRUE(outcome.allEnded);
    const long stored = outcome.acknowledged;

    PostgresDatabase db;
    db.open(shop);
    EXPECT_GT(stored, 100);
    EXPECT_EQ(expectWholeItemsNumberedWithoutGaps(db, 4), stored);
    const QString inBox = QStringLiteral("FROM tblOperations WHERE fAcct = %1").arg(box);
    // The closed container's totals are its items', none packed after the closing.
    const QStringList closed =
        db.query(QStringLiteral("SELECT fIsClose, fCount, fVes FROM tblBox WHERE fId = %1").arg(box)).row(0);
    EXPECT_EQ(closed.at(0), "1");
    EXPECT_EQ(closed.at(1), cell(db, "SELECT COUNT(*) " + inBox));
    EXPECT_DOUBLE_EQ(closed.at(2).toDouble(), cell(db, "SELECT SUM(fQtty) " + inBox).toDouble());
}

} // namespace

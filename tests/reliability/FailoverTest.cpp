// Four workstations packing into a primary server with a synchronous standby, whose connection string
// names both. The primary dies as by a power cut and the standby is promoted: the stations find the new
// primary by themselves, and every press they were told was stored is there, once, numbered without a
// gap.
#include "OwnCluster.h"
#include "PackingFile.h"
#include "PackingStations.h"
#include "data/PostgresDatabase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

TEST(Failover, StationsGoOnOnThePromotedStandbyWithEveryAcknowledgedPressKept) {
    constexpr int Seconds = 7;
    QTemporaryDir dir;
    OwnCluster primary(dir.filePath(QStringLiteral("primary")));
    if (!primary.isRunning())
        GTEST_SKIP() << "no PostgreSQL cluster could be started (scripts/setup installs the server)";
    const QString shop = primary.newDatabase(QStringLiteral("shop"));
    qint64 box = 0;
    const QStringList goods = createServerPackingDatabaseWithTwoGoods(shop, &box);
    OwnCluster standby(dir.filePath(QStringLiteral("standby")), primary);
    ASSERT_TRUE(standby.isRunning());

    const QString both =
        QString(shop).replace(QStringLiteral("host=") + primary.host(),
                              QStringLiteral("host=%1,%2").arg(primary.host(), standby.host())) +
        QStringLiteral(" target_session_attrs=read-write");
    PackingStations stations(both, goods, box, Seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const qint64 killedMs = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(primary.kill());
    QElapsedTimer promotion;
    promotion.start();
    ASSERT_TRUE(standby.promote());
    const qint64 promotionMs = promotion.elapsed();
    const PackingStations::Outcome outcome = stations.finish();
    ASSERT_TRUE(outcome.allEnded);

    PostgresDatabase db;
    db.open(standby.connection(QStringLiteral("shop")));
    const long stored = expectWholeItemsNumberedWithoutGaps(db, 4);
    std::printf("failover: promotion %lld ms, kill to the next stored item %lld ms; items acknowledged %ld, "
                "on the new primary %ld\n",
                static_cast<long long>(promotionMs),
                static_cast<long long>(outcome.firstResumedMs - killedMs), outcome.acknowledged, stored);
    EXPECT_GT(outcome.firstResumedMs, killedMs) << "no station stored an item after the kill";
    EXPECT_GT(outcome.acknowledged, 50);
    EXPECT_EQ(stored, outcome.acknowledged);
}

} // namespace

// Four workstations packing into one database on a server at once, two goods, half of them into one shared
// container and half outside containers, while the server restarts and the container is closed: every
// press that reported success is stored once and whole, no running number or barcode is given twice, and
// the closed container's totals are the sums of its items.
#include "PackingFile.h"
#include "data/DbError.h"
#include "data/PostgresDatabase.h"
#include "data/TTSqlBD.h"
#include "support/StillHost.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// A cluster of this test's own, since it is restarted while the stations pack.
class OwnCluster {
public:
    explicit OwnCluster(const QString& info)
        : info(info) {
        started = run({QStringLiteral("start"), info});
    }
    ~OwnCluster() { run({QStringLiteral("stop"), info}); }
    bool isRunning() const { return started; }
    bool restart() { return run({QStringLiteral("restart"), info}); }
    QString connection(const QString& database) const {
        QFile file(info);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll().split('\n').value(1))
            .replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
    }

private:
    static bool run(const QStringList& args) {
        QProcess script;
        script.start(QStringLiteral(PG_CLUSTER_SCRIPT), args);
        return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
               script.exitCode() == 0;
    }
    QString info;
    bool started = false;
};

QString cell(SqlDatabase& db, const QString& sql) {
    return db.query(sql).value(0, 0);
}

TEST(ServerStations, FourStationsPackThroughARestartWithoutLossOrRepeat) {
    constexpr int Seconds = 8;
    QTemporaryDir dir;
    OwnCluster cluster(dir.filePath(QStringLiteral("cluster")));
    if (!cluster.isRunning())
        GTEST_SKIP() << "no PostgreSQL cluster could be started (scripts/setup installs the server)";
    {
        PostgresDatabase admin;
        admin.open(cluster.connection(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("CREATE DATABASE shop"));
    }
    const QString shop = cluster.connection(QStringLiteral("shop"));
    qint64 box = 0;
    const QStringList goods = createServerPackingDatabaseWithTwoGoods(shop, &box);

    std::unique_ptr<QProcess> stations[4];
    for (int s = 0; s < 4; ++s) {
        stations[s] = std::make_unique<QProcess>();
        stations[s]->start(QStringLiteral(PACK_LOOP_PROGRAM),
                           {QStringLiteral("--server"), shop, goods.join(u','), QStringLiteral("--box"),
                            QString::number(s < 2 ? 0 : box), QStringLiteral("--seconds"),
                            QString::number(Seconds)});
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(cluster.restart());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Closed while two stations still pack into it: what they press afterwards is refused.
    StillHost host;
    TTSqlBD closer;
    closer.setHost(&host);
    closer.OpenServer(shop);
    closer.CloseConteyner(box, QString());

    long stored = 0;
    static const QRegularExpression summary(QStringLiteral("stored (\\d+) failed (\\d+)"));
    for (auto& station : stations) {
        ASSERT_TRUE(station->waitForFinished(60000));
        EXPECT_EQ(station->exitCode(), 0);
        const QString out = QString::fromUtf8(station->readAllStandardOutput());
        const QRegularExpressionMatch match = summary.match(out);
        ASSERT_TRUE(match.hasMatch()) << out.toStdString();
        stored += match.captured(1).toLong();
        std::printf("station: %s; first failure: %s\n", qPrintable(out.trimmed()),
                    qPrintable(QString::fromUtf8(station->readAllStandardError()).simplified().left(160)));
    }

    PostgresDatabase db;
    db.open(shop);
    EXPECT_GT(stored, 100);
    EXPECT_EQ(cell(db, "SELECT COUNT(*) FROM tblOperations WHERE fOperType = 8").toLong(), stored);
    // Whole items: weight, numbers and the barcode made from the item's own number.
    EXPECT_EQ(cell(db, "SELECT COUNT(*) FROM tblOperations WHERE fQtty <> 0.5 OR fNumer1 < 1 OR fNumer2 < 1 "
                       "OR fBarCode IS NULL OR length(fBarCode) <> 13"),
              "0");
    EXPECT_EQ(cell(db, "SELECT COUNT(DISTINCT fBarCode) FROM tblOperations").toLong(), stored);
    // Each scope's numbers run 1 … n without a repeat or a gap.
    const QueryResult scopes =
        db.query("SELECT fAcct, fGoodId, COUNT(*), COUNT(DISTINCT fNumer2), MAX(fNumer2) FROM tblOperations "
                 "GROUP BY fAcct, fGoodId ORDER BY fAcct, fGoodId");
    ASSERT_EQ(scopes.rowCount(), 4);
    for (int r = 0; r < scopes.rowCount(); ++r) {
        EXPECT_EQ(scopes.value(r, 2), scopes.value(r, 3)) << scopes.row(r).join(' ').toStdString();
        EXPECT_EQ(scopes.value(r, 2), scopes.value(r, 4)) << scopes.row(r).join(' ').toStdString();
    }
    const QString inBox = QStringLiteral("FROM tblOperations WHERE fAcct = %1").arg(box);
    EXPECT_EQ(cell(db, "SELECT COUNT(DISTINCT fNumer1) " + inBox), cell(db, "SELECT COUNT(*) " + inBox));
    EXPECT_EQ(cell(db, "SELECT MAX(fNumer1) " + inBox), cell(db, "SELECT COUNT(*) " + inBox));
    // The closed container's totals are its items', none packed after the closing.
    const QStringList closed =
        db.query(QStringLiteral("SELECT fIsClose, fCount, fVes FROM tblBox WHERE fId = %1").arg(box)).row(0);
    EXPECT_EQ(closed.at(0), "1");
    EXPECT_EQ(closed.at(1), cell(db, "SELECT COUNT(*) " + inBox));
    EXPECT_DOUBLE_EQ(closed.at(2).toDouble(), cell(db, "SELECT SUM(fQtty) " + inBox).toDouble());
}

} // namespace

/*
 * Drives a PostgreSQL test cluster by running the PG_CLUSTER_SCRIPT program with a verb and the
 * info file's path, and reads connection details back from that info file. The constructors start
 * a cluster or a standby of a primary, and the destructor stops it, so the cluster lives as long
 * as the object. The info file's first line gives the socket folder after "# folder ", and its
 * second line gives a connection string naming dbname=postgres, which connection() retargets.
 * expectWholeItemsNumberedWithoutGaps checks the packed rows with gtest expectations and returns
 * the item count.
 */
#include "OwnCluster.h"

#include "data/PostgresDatabase.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

OwnCluster::OwnCluster(const QString& info)
    : info(info) {
    // started keeps whether the script succeeded, so a test can skip through isRunning() instead
    // of failing.
    started = run({QStringLiteral("start"), info});
}

OwnCluster::OwnCluster(const QString& info, const OwnCluster& primary)
    : info(info) {
    started = run({QStringLiteral("standby"), info, primary.info});
}

OwnCluster::~OwnCluster() {
    // Stop runs whether or not the start succeeded, and its result is ignored.
    run({QStringLiteral("stop"), info});
}

QString OwnCluster::connection(const QString& database) const {
    QFile file(info);
    // If the file cannot be opened, readAll yields nothing, value(1) yields an empty string, and
    // the connection string comes back empty.
    file.open(QIODevice::ReadOnly);
    // For example, a second line "host=/x dbname=postgres" asked for "shop" becomes "host=/x
    // dbname=shop".
    return QString::fromUtf8(file.readAll().split('\n').value(1))
        .replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
}

QString OwnCluster::newDatabase(const QString& name) const {
    PostgresDatabase admin;
    admin.open(connection(QStringLiteral("postgres")));
    // The name goes into the SQL as written, so it must be usable as a bare identifier.
    admin.exec(QStringLiteral("CREATE DATABASE ") + name);
    return connection(name);
}

QString OwnCluster::host() const {
    QFile file(info);
    file.open(QIODevice::ReadOnly);
    // A first line "# folder /x" gives "/x".
    return QString::fromUtf8(file.readLine()).trimmed().remove(QStringLiteral("# folder "));
}

bool OwnCluster::run(const QStringList& args) {
    QProcess script;
    script.start(QStringLiteral(PG_CLUSTER_SCRIPT), args);
    // Counts as success only when the script finishes within 60 s, exits normally and returns 0,
    // so a hang counts as a failure.
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

long expectWholeItemsNumberedWithoutGaps(SqlDatabase& db, int scopes) {
    const auto cell = [&db](const char* sql) {
        return db.query(QString::fromLatin1(sql)).value(0, 0);
    };
    const long items = cell("SELECT COUNT(*) FROM tblOperations WHERE fOperType = 8").toLong();
    // Whole items: weight, numbers and the barcode made from the item's own number.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM tblOperations WHERE fQtty <> 0.5 OR fNumer1 < 1 OR fNumer2 < 1 "
                   "OR fBarCode IS NULL OR length(fBarCode) <> 13"),
              "0");
    // The distinct barcodes are counted over all rows, so they equal the items only if every row
    // is an item and none repeats.
    EXPECT_EQ(cell("SELECT COUNT(DISTINCT fBarCode) FROM tblOperations").toLong(), items);
    const QueryResult counted =
        db.query("SELECT fAcct, fGoodId, COUNT(*), COUNT(DISTINCT fNumer2), MAX(fNumer2) FROM tblOperations "
                 "GROUP BY fAcct, fGoodId ORDER BY fAcct, fGoodId");
    // The table must hold one group per (container, good) scope.
    EXPECT_EQ(counted.rowCount(), scopes);
    for (int r = 0; r < counted.rowCount(); ++r) {
        // The numbers are already at least 1, so count = distinct = max means exactly 1 … n. For
        // example, numbers 1,2,3 give 3,3,3, while 1,2,4 give a max of 4 against a count of 3.
        EXPECT_EQ(counted.value(r, 2), counted.value(r, 3)) << counted.row(r).join(' ').toStdString();
        EXPECT_EQ(counted.value(r, 2), counted.value(r, 4)) << counted.row(r).join(' ').toStdString();
    }
    // A container's numbers over all its goods too.
    const QueryResult boxes =
        db.query("SELECT COUNT(*), COUNT(DISTINCT fNumer1), MAX(fNumer1) FROM tblOperations "
                 "WHERE fAcct <> 0 GROUP BY fAcct");
    // The same check runs per container over all its goods, and rows outside containers (fAcct 0)
    // are left out.
    for (int r = 0; r < boxes.rowCount(); ++r) {
        EXPECT_EQ(boxes.value(r, 0), boxes.value(r, 1)) << boxes.row(r).join(' ').toStdString();
        EXPECT_EQ(boxes.value(r, 0), boxes.value(r, 2)) << boxes.row(r).join(' ').toStdString();
    }
    return items;
}

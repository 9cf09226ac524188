/*
 * Starts a PostgreSQL cluster of its own through an external script, in a temporary folder the
 * object owns, and stops it in the destructor. The constructor reads the maintenance connection
 * string from the info file the script writes. createDatabase creates each new database through
 * that string and derives its connection string from it.
 */
#include "BenchCluster.h"

#include "data/PostgresDatabase.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

bool runScript(const QStringList& args) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(PG_CLUSTER_SCRIPT), args);
    // Success needs all three: the script finished within two minutes, did not crash and exited
    // with 0.
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

} // namespace

BenchCluster::BenchCluster(const QString& parent)
    : info(dir.filePath(QStringLiteral("cluster"))) {
    QStringList args{QStringLiteral("start"), info, QStringLiteral("--durable")};
    if (!parent.isEmpty())
        args << QStringLiteral("--parent") << parent;
    if (!runScript(args))
        throw std::runtime_error("the PostgreSQL cluster did not start (scripts/pg-cluster)");
    QFile file(info);
    if (file.open(QIODevice::ReadOnly))
        maintenance = QString::fromUtf8(file.readAll().split('\n').value(1));
}

BenchCluster::~BenchCluster() {
    runScript({QStringLiteral("stop"), info});
}

QString BenchCluster::createDatabase(const QString& name) {
    PostgresDatabase admin;
    admin.open(maintenance);
    admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    // Only the dbname=postgres part is replaced, so a string without it comes back unchanged.
    return QString(maintenance).replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + name);
}

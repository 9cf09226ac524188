/*
 * Finds the PostgreSQL test cluster and gives each test a fresh database of its own, either a
 * SQLite file in a temporary folder or a new database on the cluster. ServerDatabase creates a
 * uniquely named database through a short-lived admin connection and drops it again on
 * destruction. EngineTarget owns one such target of either engine and opens further connections to
 * it. Callers check testClusterConnection for emptiness before making a ServerDatabase, as
 * ImportToolTest's SetUp does.
 */
#include "TestServer.h"

#include "data/PostgresDatabase.h"
#include "data/SqliteDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

const char* const noClusterMessage =
    "no PostgreSQL test cluster: run through ctest (it starts one with scripts/pg-cluster) or set "
    "QUORVEL_PG_CONNECTION";

std::string engineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "sqlite" : "postgresql";
}

QString testClusterConnection() {
    // The environment variable wins over the info file, so another server can be named even when
    // ctest started a cluster.
    const QByteArray given = qgetenv("QUORVEL_PG_CONNECTION");
    if (!given.isEmpty())
        return QString::fromUtf8(given);
#ifdef QUORVEL_PG_INFO
    QFile info(QStringLiteral(QUORVEL_PG_INFO));
    if (info.open(QIODevice::ReadOnly)) {
        // Takes the first line of the info file that begins with host=, trimmed of its line end;
        // other lines are skipped.
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("host="))
                return QString::fromUtf8(line.trimmed());
        }
    }
#endif
    return {};
}

QString testClusterInfoFile() {
#ifdef QUORVEL_PG_INFO
    // Reported only when the cluster in use is the one the file describes, not a server named by
    // the environment.
    if (qEnvironmentVariableIsEmpty("QUORVEL_PG_CONNECTION") &&
        QFile::exists(QStringLiteral(QUORVEL_PG_INFO)))
        return QStringLiteral(QUORVEL_PG_INFO);
#endif
    return {};
}

namespace {

// Swaps the dbname=postgres entry for the new database and keeps the rest of the string, e.g.
// host=h dbname=postgres with qtest_7_0 gives host=h dbname=qtest_7_0.
QString withDatabase(QString connection, const QString& database) {
    return connection.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
}

void onCluster(const QString& sql) {
    PostgresDatabase admin;
    admin.open(testClusterConnection());
    admin.exec(sql);
}

} // namespace

ServerDatabase::ServerDatabase() {
    static QAtomicInt counter;
    // The process id plus a per-process counter keeps names apart across parallel test processes
    // and repeated instances: in process 4242 the first is qtest_4242_0 and the next qtest_4242_1.
    name = QStringLiteral("qtest_%1_%2").arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
    onCluster(QStringLiteral("CREATE DATABASE %1").arg(name));
    text = withDatabase(testClusterConnection(), name);
}

ServerDatabase::~ServerDatabase() {
    try {
        // WITH (FORCE) ends connections still open to the database so the drop goes through; the
        // catch keeps any exception from leaving the destructor.
        onCluster(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (...) {
        // The cluster goes with the test run in any case.
    }
}

// For SQLite only dir is used; server is set only for Postgres, and target() relies on that.
struct EngineTarget::Place {
    QTemporaryDir dir;
    std::unique_ptr<ServerDatabase> server;
};

EngineTarget::EngineTarget(Engine engine)
    : engine(engine)
    , place(std::make_unique<Place>()) {
    if (engine == Engine::Postgres)
        place->server = std::make_unique<ServerDatabase>();
}

EngineTarget::~EngineTarget() = default;

QString EngineTarget::target() const {
    return engine == Engine::Postgres ? place->server->connection()
                                      : place->dir.filePath(QStringLiteral("packing.sl3"));
}

// Each call gives a new connection, separate from the one TTSqlBD holds, so a test can inspect
// what was written.
std::unique_ptr<SqlDatabase> EngineTarget::open() const {
    if (engine == Engine::Postgres) {
        auto db = std::make_unique<PostgresDatabase>();
        db->open(target());
        return db;
    }
    auto db = std::make_unique<SqliteDatabase>();
    db->open(target());
    return db;
}

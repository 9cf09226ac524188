// Stations that reach the server through PgBouncer in session mode, where each station's connection keeps
// one server session for its whole life: its prepared statements, its statement timeout, the advisory
// locks that keep running numbers apart and the LISTEN that tells it of other stations' writes all work
// as on a direct connection.
#include "PackingDbTest.h"

#include "data/DatabaseWriteWatch.h"
#include "data/DbError.h"
#include "data/PostgresDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// PgBouncer of the test's own in front of the test cluster (scripts/pg-cluster pooler).
class Pooler {
public:
    explicit Pooler(const QString& mode) {
        if (testClusterInfoFile().isEmpty() ||
            QStandardPaths::findExecutable("pgbouncer", {"/usr/sbin"}).isEmpty())
            return;
        started =
            run({QStringLiteral("pooler"), info(), testClusterInfoFile(), QStringLiteral("--mode"), mode});
    }
    ~Pooler() { run({QStringLiteral("stop"), info()}); }
    bool isRunning() const { return started; }
    // The connection string of a database of the test cluster, through the pooler.
    QString through(const QString& connection) const {
        static const QRegularExpression host(QStringLiteral("host=\\S+"));
        QFile file(info());
        file.open(QIODevice::ReadOnly);
        return QString(connection)
            .replace(host, QString::fromUtf8(file.readAll().split('\n').value(1)).section(u' ', 0, 0));
    }

private:
    QString info() const { return folder.filePath(QStringLiteral("pooler")); }
    static bool run(const QStringList& args) {
        QProcess script;
        script.start(QStringLiteral(PG_CLUSTER_SCRIPT), args);
        return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
               script.exitCode() == 0;
    }
    QTemporaryDir folder;
    bool started = false;
};

TEST(ServerPooling, StationsPackAndHearEachOtherThroughASessionPooler) {
    if (testClusterConnection().isEmpty())
        GTEST_SKIP() << noClusterMessage;
    Pooler pooler(QStringLiteral("session"));
    if (!pooler.isRunning())
        GTEST_SKIP() << "no PgBouncer could be started (scripts/setup installs it)";
    static int argc = 1;
    static char name[] = "test_data";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);

    ServerDatabase server;
    const QString pooled = pooler.through(server.connection());
    PackingHost host;
    TTSqlBD first;
    first.setHost(&host);
    first.OpenServer(pooled);
    first.CreateClearBD(pooled);
    DatabaseEngineSettings settings;
    settings.engine = DatabaseEngineSettings::Engine::Postgres;
    settings.statementTimeoutSeconds = 1;
    TTSqlBD second;
    second.setHost(&host);
    second.setEngineSettings(settings);
    second.OpenServer(pooled);

    int told = 0;
    DatabaseWriteWatch watch([&second] { return second.openSecondConnection(); }, true);
    QObject::connect(&watch, &DatabaseWriteWatch::written, [&told] { ++told; });
    const auto toldWithin = [&told](int ms) {
        const QDeadlineTimer end(ms);
        while (told == 0 && !end.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return told > 0;
    };
    toldWithin(500);
    told = 0;

    // Presses of both stations take turns, each on statements prepared in its own session.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(first.InsertPackedItem(pressInput("0", "1")).num2, QString::number(2 * n - 1));
        EXPECT_EQ(second.InsertPackedItem(pressInput("0", "1")).num2, QString::number(2 * n));
    }
    EXPECT_TRUE(toldWithin(10000)) << "the first station's press reaches the second through LISTEN";

    // A number scope the first station holds keeps the second one's press out until its timeout.
    PostgresDatabase holder;
    holder.open(pooled);
    holder.begin();
    holder.exec(QStringLiteral("SELECT pg_advisory_xact_lock(2, 1)"));
    EXPECT_THROW(second.InsertPackedItem(pressInput("0", "1")), DbError);
    holder.rollback();

    // A session the server ends is made again through the pooler by the next press.
    PostgresDatabase admin;
    admin.open(server.connection());
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND pid <> pg_backend_pid()"));
    EXPECT_EQ(second.InsertPackedItem(pressInput("0", "1")).num2, "7");
    EXPECT_EQ(
        admin.query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT fNumer2) FROM tblOperations")).row(0),
        QStringList({"7", "7"}));

    // The pooler passes the server's refusal on under a state of its own: the operator still reads why.
    try {
        PostgresDatabase missing;
        missing.open(QString(pooled).replace(QRegularExpression(QStringLiteral("dbname=\\S+")),
                                             QStringLiteral("dbname=nosuchshop")));
        ADD_FAILURE() << "no such database";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.shownText().endsWith(QString::fromUtf8("На сервере нет такой базы данных.")))
            << e.shownText().toStdString() << " / " << e.text().toStdString();
    }
}

} // namespace

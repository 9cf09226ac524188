#include "CommitAnswerCut.h"
#include "PackingDbTest.h"

#include "data/DatabaseSchema.h"
#include "data/DbError.h"
#include "data/PostgresDatabase.h"

#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

// A packing database on the test cluster, the data store connected to it, and a second connection.
class ServerConnectionTest : public testing::Test {
protected:
    std::unique_ptr<ServerDatabase> server;
    PackingHost host;
    TTSqlBD bd;
    std::unique_ptr<PostgresDatabase> other;

    void SetUp() override {
        if (testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        server = std::make_unique<ServerDatabase>();
        bd.setHost(&host);
        bd.OpenServer(server->connection());
        bd.CreateClearBD(server->connection());
        other = std::make_unique<PostgresDatabase>();
        other->open(server->connection());
    }
    void TearDown() override {
        other.reset();
        bd.OpenBD(QString());
    }

    // What a server restart does to the station's connection: the server ends its session.
    void dropStationSessions() {
        other->exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
            "AND pid <> pg_backend_pid()");
    }
    int items() { return other->query("SELECT COUNT(*) FROM tblOperations").value(0, 0).toInt(); }
};

// Whatever a station's locks do, the server itself never stores a running number twice: within a good
// (in a container or outside), and within a container over all its goods.
TEST_F(ServerConnectionTest, TheServerRefusesARunningNumberTwice) {
    const QString insert =
        "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, fOperatorID, fSign, "
        "fDate, fNumer1, fNumer2) VALUES (8, ?, ?, 1, 1, 1, 1, 45000, ?, ?)";
    const struct {
        const char* what;
        qint64 container, good, numer1, numer2;
        bool refused;
    } cases[] = {
        {"first item of good 1 outside containers", 0, 1, 1, 1, false},
        {"the same number for good 1 again", 0, 1, 1, 1, true},
        {"the same number for good 2 outside containers", 0, 2, 1, 1, false},
        {"first item of container 7", 7, 1, 1, 1, false},
        {"container 7's number again, another good", 7, 2, 1, 1, true},
        {"good 1's number in container 7 again", 7, 1, 2, 1, true},
        {"the next number in container 7", 7, 2, 2, 1, false},
    };
    for (const auto& c : cases) {
        try {
            other->exec(insert, {c.container, c.good, c.numer1, c.numer2});
            EXPECT_FALSE(c.refused) << c.what;
        } catch (const DbError& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.text().toStdString();
            EXPECT_EQ(e.cause(), DbError::Cause::Duplicate) << c.what;
        }
    }
}

TEST_F(ServerConnectionTest, UnreachableServerIsOneRussianLineWithTheReasonAndTheOpenDatabaseStays) {
    const QString before = bd.activeDescription();
    try {
        bd.OpenServer(
            QStringLiteral("host=/nonexistent/folder port=5432 dbname=shop user=packer password=secret"));
        FAIL() << "no server there";
    } catch (const DbError& e) {
        EXPECT_EQ(e.cause(), DbError::Cause::ServerUnavailable);
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("Не удалось подключиться к серверу базы данных.")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("/nonexistent/folder")) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains("secret"));
        // libpq's second line ("Is the server running…") is a sentence of its own.
        EXPECT_TRUE(e.text().contains(QRegularExpression(QStringLiteral("[.?!:] Is the server"))))
            << e.text().toStdString();
    }
    EXPECT_TRUE(bd.IsServer());
    EXPECT_EQ(bd.activeDescription(), before);
    EXPECT_EQ(bd.getVersionDB(), currentDbVersion);
    EXPECT_THROW(bd.OpenServer(QStringLiteral("host= =broken")), DbError);
}

TEST_F(ServerConnectionTest, DescriptionNamesServerDatabaseAndUserButNeverThePassword) {
    PostgresDatabase db;
    db.open(server->connection() + QStringLiteral(" password=secret"));
    const QString shown = db.description();
    EXPECT_TRUE(shown.startsWith("PostgreSQL: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(":5432/qtest_")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("(quorvel)")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("secret"));
    EXPECT_EQ(bd.activeDescription().left(12), "PostgreSQL: ");
}

TEST_F(ServerConnectionTest, ConnectionLostBetweenPressesIsMadeAgainByTheNextOne) {
    const PackedItem first = bd.InsertPackedItem(pressInput("0", "1"));
    dropStationSessions();
    const PackedItem second = bd.InsertPackedItem(pressInput("0", "1"));
    EXPECT_EQ(second.num2.toInt(), first.num2.toInt() + 1);
    dropStationSessions();
    EXPECT_TRUE(bd.GetGoodParameters("1"));
    EXPECT_EQ(items(), 2);
}

// A primary and its standby in one connection string: the station works on whichever takes writes, finds
// it again after losing its session, and names the database by both, whichever it uses.
TEST_F(ServerConnectionTest, AConnectionNamingSeveralServersWorksOnTheOneThatTakesWrites) {
    static const QRegularExpression hostKey(QStringLiteral("host=(\\S+)"));
    const QString cluster = hostKey.match(server->connection()).captured(1);
    QString both = server->connection();
    both.replace(hostKey, QStringLiteral("host=/nonexistent/primary,") + cluster);
    both += QStringLiteral(" target_session_attrs=read-write");
    TTSqlBD station;
    station.setHost(&host);
    station.OpenServer(both);
    EXPECT_EQ(station.InsertPackedItem(pressInput("0", "1")).num2, "1");
    dropStationSessions();
    EXPECT_EQ(station.InsertPackedItem(pressInput("0", "1")).num2, "2");
    EXPECT_TRUE(station.activeDescription().startsWith(
        QStringLiteral("PostgreSQL: /nonexistent/primary:5432,%1:5432/qtest_").arg(cluster)))
        << station.activeDescription().toStdString();
    EXPECT_EQ(items(), 2);
}

TEST_F(ServerConnectionTest, ConnectionLostInsideThePressStoresNothingAndTheNextPressWorks) {
    PackedItemInput input = pressInput("0", "1");
    // The session ends after the item is written and before the commit.
    input.barCodeForId = [this](qint64) {
        dropStationSessions();
        return QStringLiteral("2600000000017");
    };
    try {
        bd.InsertPackedItem(input);
        FAIL() << "the press must fail";
    } catch (const DbError& e) {
        EXPECT_EQ(e.cause(), DbError::Cause::ServerUnavailable);
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("Нет связи с сервером базы данных")))
            << e.text().toStdString();
    }
    EXPECT_EQ(items(), 0);
    const PackedItem next = bd.InsertPackedItem(pressInput("0", "1"));
    EXPECT_EQ(next.num2, "1");
    EXPECT_EQ(items(), 1);
}

// The server committed the press, and its answer was lost on the way: the station asks the server how the
// press ended instead of telling the operator that nothing was saved (who would then pack it again). A
// server that does not come back leaves the press undecided, and the operator is told to look.
TEST_F(ServerConnectionTest, ACommitWhoseAnswerIsLostIsSettledByAskingTheServer) {
    const struct {
        const char* what;
        bool serverReturns;
    } cases[] = {{"server answers again", true}, {"server does not come back", false}};
    for (const auto& c : cases) {
        CommitAnswerCut cut(server->connection());
        DatabaseEngineSettings settings;
        settings.engine = DatabaseEngineSettings::Engine::Postgres;
        settings.statementTimeoutSeconds = 1;
        TTSqlBD station;
        station.setHost(&host);
        station.setEngineSettings(settings);
        station.OpenServer(cut.connection());
        const int before = items();
        cut.arm();
        if (!c.serverReturns) {
            PackedItemInput input = pressInput("0", "1");
            input.barCodeForId = [&cut](qint64) {
                cut.refuseNewConnections();
                return QStringLiteral("2600000000017");
            };
            try {
                station.InsertPackedItem(input);
                ADD_FAILURE() << c.what << ": the press must not pass as done";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.text().contains(QString::fromUtf8("сохранено ли действие")))
                    << e.text().toStdString();
            }
        } else {
            const PackedItem stored = station.InsertPackedItem(pressInput("0", "1"));
            EXPECT_EQ(
                other->query("SELECT COUNT(*) FROM tblOperations WHERE fId = ?", {stored.id}).value(0, 0),
                "1");
            // The station goes on working on its new session.
            station.InsertPackedItem(pressInput("0", "1"));
        }
        EXPECT_TRUE(cut.cut()) << c.what;
        // Either way the server holds the press once: it was committed before the answer was lost.
        EXPECT_EQ(items(), before + (c.serverReturns ? 2 : 1)) << c.what;
    }
}

TEST_F(ServerConnectionTest, AStatementWaitingLongerThanTheTimeoutFailsInsteadOfHanging) {
    DatabaseEngineSettings settings;
    settings.engine = DatabaseEngineSettings::Engine::Postgres;
    settings.statementTimeoutSeconds = 1;
    bd.setEngineSettings(settings);
    bd.OpenServer(server->connection());
    // Another station holds the good's numbering scope and does not finish.
    Transaction stuck(*other);
    other->exec("SELECT pg_advisory_xact_lock(2, 1)");
    QElapsedTimer timer;
    timer.start();
    try {
        bd.InsertPackedItem(pressInput("0", "1"));
        FAIL() << "the press must time out";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("Сервер базы данных не ответил за 1 с")))
            << e.text().toStdString();
    }
    // Liveness bound, far from the 1 s limit: the press ends instead of waiting for the other station.
    EXPECT_LT(timer.elapsed(), 5000);
    // Packing another good is not held up.
    EXPECT_EQ(bd.InsertPackedItem(pressInput("0", "2")).num2, "1");
}

// What the operator reads for each way the server fails him: one plain Russian line, without the
// statement or the server's English, which stay in the details for the log.
TEST_F(ServerConnectionTest, ServerFaultsAreToldInPlainRussian) {
    const auto shownFor = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            EXPECT_FALSE(e.text().isEmpty());
            return e.shownText();
        }
        return QStringLiteral("no failure");
    };
    QString missing = server->connection();
    missing.replace(QRegularExpression(QStringLiteral("dbname=\\S+")),
                    QStringLiteral("dbname=qtest_never_made"));
    DatabaseEngineSettings quick;
    quick.engine = DatabaseEngineSettings::Engine::Postgres;
    quick.statementTimeoutSeconds = 1;
    PackedItemInput cut = pressInput("0", "1");
    cut.barCodeForId = [this](qint64) {
        dropStationSessions();
        return QStringLiteral("2600000000017");
    };

    const struct {
        const char* what;
        std::function<void()> action;
        const char* shown;
    } cases[] = {
        {"nobody listens at the address",
         [] {
             PostgresDatabase db;
             db.open(QStringLiteral("host=/nonexistent/folder dbname=shop"));
         },
         "Не удалось подключиться к серверу базы данных: Сервер базы данных не запущен или не принимает "
         "подключения."},
        {"no such database on the server",
         [&missing] {
             PostgresDatabase db;
             db.open(missing);
         },
         "Не удалось подключиться к серверу базы данных: На сервере нет такой базы данных."},
        {"the server ends the session inside the press", [&] { bd.InsertPackedItem(cut); },
         "Сервер базы данных остановлен администратором. Действие не выполнено, ничего не сохранено."},
        {"a statement waits beyond the timeout",
         [&] {
             bd.setEngineSettings(quick);
             bd.OpenServer(server->connection());
             Transaction stuck(*other);
             other->exec("SELECT pg_advisory_xact_lock(2, 1)");
             bd.InsertPackedItem(pressInput("0", "1"));
         },
         "Сервер базы данных не ответил за 1 с, действие отменено, ничего не сохранено."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownFor(c.action), QString::fromUtf8(c.shown)) << c.what;
    EXPECT_EQ(items(), 0);
}

// The server keeps the totals of items outside containers by a trigger: whatever writes the items
// (presses, another program's changes and deletions, moves into a container, another operator), they
// read the same as summing the items afresh.
TEST_F(ServerConnectionTest, KeptLooseTotalsReadAsTheSumsWhateverWritesTheItems) {
    const auto totals = [this](qint64 good, qint64 user, bool kept) {
        ContainerState state;
        if (kept) {
            state = bd.GetConteinerStateCont0(QString::number(user), QString::number(good));
        } else {
            const QueryResult rows = other->query(
                "SELECT COUNT(fId), round(SUM(fQtty), 3), round(SUM(fQtty + fTara), 3), "
                "round(SUM(round(fQtty * fPriceOut, 2)), 2) FROM tblOperations WHERE fAcct = 0 AND "
                "fOperType = 8 AND fGoodId = ? AND fUserId = ?",
                {good, user});
            state.sCount = rows.value(0, 0);
            state.sVesNetto = rows.value(0, 1).isEmpty() ? "0" : rows.value(0, 1);
            state.sVesGross = rows.value(0, 2).isEmpty() ? "0" : rows.value(0, 2);
            state.sCost = rows.value(0, 3).isEmpty() ? "0" : rows.value(0, 3);
        }
        return QStringList{state.sCount, state.sVesNetto, state.sVesGross, state.sCost};
    };
    ASSERT_EQ(bd.CreateNewUser(), 2); // the second operator packing
    QRandomGenerator random(27);
    for (int step = 0; step < 150; ++step) {
        const qint64 good = 1 + random.bounded(2);
        const qint64 user = 1 + random.bounded(2);
        const QString qtty = QString::number(random.bounded(1, 5000) / 1000.0, 'f', 3);
        const QString price = QString::number(random.bounded(100, 90000) / 100.0, 'f', 2);
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            host.userId = QString::number(user);
            PackedItemInput input = pressInput("0", QString::number(good));
            input.qtty = qtty;
            input.priceOut = price;
            bd.InsertPackedItem(input);
            break;
        }
        case 2:
            other->exec("UPDATE tblOperations SET fQtty = ?, fPriceOut = ? WHERE fId = (SELECT MAX(fId) FROM "
                        "tblOperations WHERE fGoodId = ?)",
                        {qtty.toDouble(), price.toDouble(), good});
            break;
        case 3:
            other->exec(
                "DELETE FROM tblOperations WHERE fId = (SELECT MIN(fId) FROM tblOperations WHERE fAcct = "
                "0 AND fUserId = ?)",
                {user});
            break;
        case 4: {
            const qint64 box = bd.createBoxForGoodId(QString::number(good), QStringLiteral("1")).id;
            bd.UpdateGoodInNewConteyner0(QString::number(user), QString::number(good), QString::number(box));
            break;
        }
        case 5:
            other->exec(
                "UPDATE tblOperations SET fUserId = ? WHERE fId = (SELECT MAX(fId) FROM tblOperations "
                "WHERE fAcct = 0)",
                {user});
            break;
        }
        for (qint64 g = 1; g <= 2; ++g) {
            for (qint64 u = 1; u <= 2; ++u)
                ASSERT_EQ(totals(g, u, true), totals(g, u, false))
                    << "step " << step << " good " << g << " user " << u;
        }
    }
    // The press reads the kept totals, not the sums, which cost a scan of the good's items.
    const QueryResult row =
        other->query("SELECT fGoodId, fUserId FROM tblLooseTotals WHERE fCount > 0 LIMIT 1");
    ASSERT_EQ(row.rowCount(), 1);
    other->exec("UPDATE tblLooseTotals SET fCount = fCount + 1000");
    EXPECT_NE(totals(row.value(0, 0).toLongLong(), row.value(0, 1).toLongLong(), true),
              totals(row.value(0, 0).toLongLong(), row.value(0, 1).toLongLong(), false));
}

} // namespace

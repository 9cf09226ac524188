#include "station/DatabaseEngineIni.h"
#include "station/PasswordFile.h"
#include "station/ServerLogin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PasswordFileTest : public ::testing::Test {
protected:
    void writeFile(const QByteArray& text, mode_t mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    QByteArray content() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    mode_t mode() const {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pgpass"));
    ServerLogin shop{QStringLiteral("db.local"), 5433, QStringLiteral("shop"), QStringLiteral("packing"), {}};
};

TEST_F(PasswordFileTest, NewFileHoldsOneLineOnlyItsOwnerMayRead) {
    PasswordFile::store(path, shop, QStringLiteral("секрет"));
    EXPECT_EQ(content(), QByteArray("db.local:5433:shop:packing:секрет\n"));
    EXPECT_EQ(mode(), 0600u);
}

// libpq splits the fields at ":" and takes "\" as an escape: a socket folder or a password holding
// either must read back as typed. No host is "localhost" to libpq.
TEST_F(PasswordFileTest, ColonsAndBackslashesAreEscaped) {
    const ServerLogin socket{QString(), 5432, QStringLiteral("a:b"), QStringLiteral("u\\v"), {}};
    PasswordFile::store(path, socket, QStringLiteral("p:w\\d"));
    EXPECT_EQ(content(), QByteArray("localhost:5432:a\\:b:u\\\\v:p\\:w\\\\d\n"));
}

// The owner's other lines, comments and line ends stay as they were; the login's own line is replaced
// where it stood (libpq takes the first line that matches), and a file readable by others is tightened,
// or libpq would ignore it.
TEST_F(PasswordFileTest, ReplacesTheLoginsLineAndKeepsTheRest) {
    writeFile("# shop servers\r\n"
              "*:*:*:admin:adm\n"
              "db.local:5433:shop:packing:old\n"
              "db.local:5433:other:packing:keep",
              0644);
    PasswordFile::store(path, shop, QStringLiteral("new"));
    EXPECT_EQ(content(), QByteArray("# shop servers\r\n"
                                    "*:*:*:admin:adm\n"
                                    "db.local:5433:shop:packing:new\n"
                                    "db.local:5433:other:packing:keep"));
    EXPECT_EQ(mode(), 0600u);

    const ServerLogin other{
        QStringLiteral("db.local"), 5432, QStringLiteral("shop"), QStringLiteral("packing"), {}};
    PasswordFile::store(path, other, QStringLiteral("p2"));
    EXPECT_TRUE(content().endsWith("db.local:5433:other:packing:keep\ndb.local:5432:shop:packing:p2\n"));
}

// A primary and its standby: libpq looks the password up under the host it reaches, so each gets its line.
TEST_F(PasswordFileTest, EachServerOfALoginGetsItsLine) {
    writeFile("db1:5433:shop:packing:old\n", 0600);
    const ServerLogin both{
        QStringLiteral("db1,db2"), 5433, QStringLiteral("shop"), QStringLiteral("packing"), {}};
    PasswordFile::store(path, both, QStringLiteral("pw"));
    EXPECT_EQ(content(), QByteArray("db1:5433:shop:packing:pw\ndb2:5433:shop:packing:pw\n"));
}

// A folder that cannot be made (its parent is a file) fails for root too.
TEST_F(PasswordFileTest, UnwritablePlaceIsReportedAndWritesNothing) {
    writeFile("not a folder", 0644);
    const QString inside = path + QStringLiteral("/pgpass");
    try {
        PasswordFile::store(inside, shop, QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(
            QString::fromStdString(e.what()).startsWith(QStringLiteral("Не удалось сохранить пароль")));
    }
    EXPECT_EQ(content(), QByteArray("not a folder"));
}

// What the dialog writes into settings.ini must read back as the same fields, quoting included, and a
// password must never be part of the stored string.
TEST(ServerLoginTest, ConnectionStringRoundTrips) {
    const ServerLogin cases[] = {
        {QStringLiteral("db.local"),
         5433,
         QStringLiteral("shop"),
         QStringLiteral("packing"),
         {QStringLiteral("sslmode=require")}},
        {QStringLiteral("/var/run/postgresql"),
         5432,
         QStringLiteral("склад 2"),
         QStringLiteral("o'neil"),
         {}},
        {QString(), 5432, QStringLiteral("a\\b"), QStringLiteral("x=y"), {}},
        {QStringLiteral("db1,db2"),
         5433,
         QStringLiteral("shop"),
         QStringLiteral("packing"),
         {QStringLiteral("target_session_attrs=read-write")}},
    };
    for (const ServerLogin& login : cases) {
        const QString text = login.connectionString();
        SCOPED_TRACE(text.toStdString());
        const ServerLogin back = ServerLogin::fromConnectionString(text);
        EXPECT_EQ(back.host, login.host);
        EXPECT_EQ(back.port, login.port);
        EXPECT_EQ(back.database, login.database);
        EXPECT_EQ(back.user, login.user);
        EXPECT_EQ(back.otherKeys, login.otherKeys);
        EXPECT_FALSE(text.contains(QStringLiteral("password")));
    }
    EXPECT_EQ(cases[1].connectionString(),
              QStringLiteral("host=/var/run/postgresql port=5432 dbname='склад 2' user='o\\'neil'"));
    // Keys written by hand survive a change made in the dialog; a password never does.
    ServerLogin handWritten = ServerLogin::fromConnectionString(
        QStringLiteral("service='my shop' host=a dbname=b user=c sslmode=require password=x"));
    handWritten.host = QStringLiteral("db2");
    EXPECT_EQ(handWritten.connectionString(),
              QStringLiteral("host=db2 port=5432 dbname=b user=c service='my shop' sslmode=require"));
    EXPECT_EQ(ServerLogin::fromConnectionString(QStringLiteral("host=db1,db2 port=5433,5434")).port, 5433);
    EXPECT_EQ(
        cases[0].connectionString(QStringLiteral("p w")),
        QStringLiteral("host=db.local port=5433 dbname=shop user=packing sslmode=require password='p w'"));
}

// Only "postgresql" chooses the server; a timeout that is missing, not a number or below a second would
// let a statement wait without end, so it reads as the default. Only "wal" chooses the write-ahead log:
// anything else keeps the journal that stations sharing the file need.
TEST(DatabaseEngineIniTest, ReadsEngineTimeoutAndJournal) {
    using Engine = DatabaseEngineSettings::Engine;
    using Journal = DatabaseEngineSettings::Journal;
    const struct {
        const char* lines;
        Engine engine;
        int timeout;
        Journal journal;
    } cases[] = {
        {"", Engine::Sqlite, 10, Journal::Rollback},
        {"Engine=sqlite\nStatementTimeout=3\nJournal=wal\n", Engine::Sqlite, 3, Journal::Wal},
        {"Engine=PostgreSQL\nStatementTimeout=abc\nJournal= WAL \n", Engine::Postgres, 10, Journal::Wal},
        {"Engine=postgres\nStatementTimeout=0\nJournal=delete\n", Engine::Postgres, 10, Journal::Rollback},
        {"Engine=oracle\nStatementTimeout=-5\nJournal=wall\n", Engine::Sqlite, 10, Journal::Rollback},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("[DB]\nServer=service=shop\n") + c.lines);
        out.close();
        const DatabaseEngineSettings settings = DatabaseEngineIni::read(file);
        EXPECT_EQ(settings.engine, c.engine);
        EXPECT_EQ(settings.statementTimeoutSeconds, c.timeout);
        EXPECT_EQ(settings.journal, c.journal);
        EXPECT_EQ(settings.server, QStringLiteral("service=shop"));
    }
}

} // namespace

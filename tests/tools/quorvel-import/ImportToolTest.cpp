/*
 * Runs the quorvel-import program as a separate process on station files built through TTSqlBD,
 * then checks with direct queries on a fresh server database what it copied, merged or refused.
 * Each test gets its own temporary folder for the files and its own ServerDatabase, made in SetUp
 * after the cluster check. makeStation builds a file, import runs the tool and collects its exit
 * code and both outputs, and onServer and count read the server afterwards.
 */
#include "data/DatabaseSchema.h"
#include "data/GoodParameters.h"
#include "data/PostgresDatabase.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "support/StillHost.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A station's file: its goods (name, code) in the order given, items outside containers of the first
// good, and one container with items of the last.
struct Station {
    // Split at the colon by makeStation: "Сыр:15" gives the name Сыр and the code 15.
    QStringList goods; // "name:code"
    int looseItems = 0;
    int boxedItems = 0;
};

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

class ImportToolTest : public ::testing::Test {
protected:
    // Skipping before emplace leaves server empty, so no database is created on a machine without
    // a cluster.
    void SetUp() override {
        if (testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        server.emplace();
    }

    // Writes a new station file in the test folder and returns its path. For {{"Сыр:15",
    // "Масло:16"}, 3, 2} it holds both goods, three Сыр items in box 0 and one container with two
    // Масло items: five operations in all.
    QString makeStation(const QString& name, const Station& station) {
        const QString file = dir.filePath(name);
        StillHost host;
        TTSqlBD bd;
        bd.setHost(&host);
        bd.CreateClearBD(file);
        QStringList ids;
        for (const QString& good : station.goods) {
            GoodParameters g;
            g.sName = good.section(u':', 0, 0);
            g.sCode = good.section(u':', 1, 1);
            g.sPrice = QStringLiteral("25");
            g.sDate = QStringLiteral("0");
            g.sExpire = QStringLiteral("5");
            g.sEan13 = QStringLiteral("0");
            g.sEan132 = QStringLiteral("0");
            g.sANumType = QStringLiteral("1");
            // The keys returned for the new cards, as strings, in the order of station.goods;
            // first() and last() below pick from them.
            ids << QString::number(bd.NewGoodParameters(g));
        }
        const auto pack = [&](qint64 box, const QString& good) {
            PackedItemInput input;
            input.boxId = QString::number(box);
            input.goodId = good;
            input.qtty = QStringLiteral("0.5");
            input.tara = input.priceOut = QStringLiteral("0");
            input.date = input.dateExpire = QStringLiteral("46000");
            bd.InsertPackedItem(input);
        };
        for (int i = 0; i < station.looseItems; ++i)
            pack(0, ids.first());
        // No container is made at all when boxedItems is zero.
        if (station.boxedItems > 0) {
            const qint64 box = bd.createBox(QStringLiteral("1"));
            for (int i = 0; i < station.boxedItems; ++i)
                pack(box, ids.last());
        }
        return file;
    }

    // Waits up to a minute; a timeout fails the expectation, yet whatever the process wrote is
    // still returned.
    ToolRun import(const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(QUORVEL_IMPORT_PROGRAM), args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()),
                QString::fromLocal8Bit(tool.readAllStandardError())};
    }

    // Opens a fresh connection for every query, so each read sees what the tool had committed by
    // then.
    QueryResult onServer(const QString& sql) {
        PostgresDatabase db;
        db.open(server->connection());
        return db.query(sql);
    }
    qint64 count(const QString& table) {
        return onServer("SELECT COUNT(*) FROM " + table).value(0, 0).toLongLong();
    }

    QTemporaryDir dir;
    std::optional<ServerDatabase> server;
};

// Every table arrives whole, and the server's numbering goes on after the file's: the next item gets the
// next key and running number, not one the file used.
TEST_F(ImportToolTest, CopiesTheWholeFileAndStationsGoOnNumbering) {
    // Three loose Сыр items and two boxed Масло items: operation keys 1 to 5, and Сыр running
    // numbers 1 to 3 in the file.
    const QString file = makeStation(QStringLiteral("a.sl3"), {{"Сыр:15", "Масло:16"}, 3, 2});
    const ToolRun run = import({file, QStringLiteral("--server"), server->connection()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("tblOperations: +5\n"))))
        << run.out.toStdString();

    SqliteDatabase fileDb;
    fileDb.open(file);
    // Every table of the schema is compared by row count between the file and the server.
    for (const TableSchema& table : databaseTables())
        EXPECT_EQ(count(table.name),
                  fileDb.query("SELECT COUNT(*) FROM " + table.name).value(0, 0).toLongLong())
            << table.name.toStdString();
    EXPECT_EQ(onServer(QStringLiteral("SELECT fName FROM tblGoodName WHERE fCode = '15'")).value(0, 0),
              QStringLiteral("Сыр"));

    StillHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    // Opening the server the way a workstation does also checks that the imported schema carries
    // the current version.
    bd.OpenServer(server->connection());
    EXPECT_EQ(bd.getVersionDB(), currentDbVersion);
    PackedItemInput input;
    input.boxId = QStringLiteral("0");
    input.goodId = onServer(QStringLiteral("SELECT fId FROM tblGoodName WHERE fCode = '15'")).value(0, 0);
    input.qtty = QStringLiteral("1");
    input.tara = input.priceOut = QStringLiteral("0");
    input.date = input.dateExpire = QStringLiteral("46000");
    const PackedItem item = bd.InsertPackedItem(input);
    // Key 6 and running number 4 follow the file's five operations and its three Сыр items.
    EXPECT_EQ(item.id, 6);
    EXPECT_EQ(item.num2, QStringLiteral("4"));
}

// What is refused writes nothing and says why in one line.
TEST_F(ImportToolTest, RefusalsAreExplainedAndWriteNothing) {
    const QString file = makeStation(QStringLiteral("a.sl3"), {{"Сыр:15"}, 1, 0});
    const QString text = dir.filePath(QStringLiteral("notes.sl3"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a database, a note someone named .sl3\n");
    notes.close();
    // The cases are --merge into an empty database, a path that does not exist, a text file with
    // the .sl3 suffix, and a connection string whose appended port=1 leads where the test expects
    // no server.
    const struct {
        const char* name;
        QStringList args;
        const char* reason;
    } cases[] = {
        {"merge into an empty database",
         {file, "--server", server->connection(), "--merge"},
         "первый стол переносится без --merge"},
        {"missing file", {dir.filePath("none.sl3"), "--server", server->connection()}, "не найден"},
        {"not a database", {text, "--server", server->connection()}, "не является базой данных"},
        {"no server", {file, "--server", server->connection() + " port=1"}, "Не удалось подключиться"},
    };
    // After each refusal the public schema must still hold no table at all, whatever step the tool
    // had reached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = import(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
        // The reason, and that nothing was written: no engine's English, no statement.
        EXPECT_EQ(run.err.trimmed().split(u'\n').size(), 2) << run.err.toStdString();
        EXPECT_EQ(
            onServer(QStringLiteral(
                         "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'"))
                .value(0, 0),
            QStringLiteral("0"));
    }

    // After a successful copy, a second plain copy into the now non-empty database is refused, and
    // the single item of the first copy stays alone.
    ASSERT_EQ(import({file, "--server", server->connection()}).exitCode, 0);
    const ToolRun again = import({file, "--server", server->connection()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("не пуста"))) << again.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("tblOperations")), 1);
}

// A second station's file: its goods are matched by code (the same good keeps one card), its operators by
// login, its container gets a new number, and its items outside containers continue the server's running
// numbers of their good instead of repeating them.
TEST_F(ImportToolTest, MergeMatchesCataloguesAndRenumbersItems) {
    // The first station's three Сыр items take running numbers 1 to 3 and its container becomes
    // container 1 on the server.
    const QString first = makeStation(QStringLiteral("a.sl3"), {{"Сыр:15", "Масло:16"}, 3, 2});
    ASSERT_EQ(import({first, "--server", server->connection()}).exitCode, 0);
    // The second station shares Сыр by code and brings Творог, two loose Сыр items and one
    // container with one Творог item.
    const QString second = makeStation(QStringLiteral("b.sl3"), {{"Сыр:15", "Творог:17"}, 2, 1});

    const ToolRun run = import({second, "--server", server->connection(), "--merge"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("уже были на сервере"))) << run.out.toStdString();

    // The seed row, Сыр, Масло and Творог: the second Сыр card is matched by code, not added.
    EXPECT_EQ(count(QStringLiteral("tblGoodName")), 4); // with the seed row of every database
    EXPECT_EQ(count(QStringLiteral("tblUsers")), 1);
    EXPECT_EQ(count(QStringLiteral("tblBox")), 2);
    // Five operations from the first file and three from the second.
    EXPECT_EQ(count(QStringLiteral("tblOperations")), 8);
    const QueryResult loose =
        onServer(QStringLiteral("SELECT o.fNumer2 FROM tblOperations o JOIN tblGoodName g ON g.fId = "
                                "o.fGoodId WHERE g.fCode = '15' AND "
                                "o.fAcct = 0 ORDER BY o.fNumer2"));
    QStringList numbers;
    for (int row = 0; row < loose.rowCount(); ++row)
        numbers << loose.value(row, 0);
    // The second file's two loose Сыр items take 4 and 5 after the first file's 1 to 3.
    EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4", "5"}));
    // The merged container holds the merged good's item, under the server's numbers for both.
    const QueryResult boxed = onServer(QStringLiteral("SELECT g.fCode, o.fAcct FROM tblOperations o JOIN "
                                                      "tblGoodName g ON g.fId = o.fGoodId JOIN tblBox b ON "
                                                      "b.fId = o.fAcct ORDER BY o.fId DESC LIMIT 1"));
    // The highest operation key is the second file's boxed Творог item, whose container is now
    // number 2.
    EXPECT_EQ(boxed.value(0, 0), QStringLiteral("17"));
    EXPECT_EQ(boxed.value(0, 1), QStringLiteral("2"));
}

// The same file again, copied or merged before, would add its items a second time: it is refused with
// one line, and a file with other content still goes in.
TEST_F(ImportToolTest, AFileIsAddedOnlyOnce) {
    // Three items in the first file and one in the second; the item counts of the steps follow
    // from these.
    const QString first = makeStation(QStringLiteral("a.sl3"), {{"Сыр:15"}, 2, 1});
    const QString second = makeStation(QStringLiteral("b.sl3"), {{"Сыр:15"}, 1, 0});
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
        qint64 items;
    } steps[] = {
        {"the first file copied", {first, "--server", server->connection()}, 0, 3},
        {"the copied file merged", {first, "--server", server->connection(), "--merge"}, 1, 3},
        {"another file merged", {second, "--server", server->connection(), "--merge"}, 0, 4},
        {"that file merged again", {second, "--server", server->connection(), "--merge"}, 1, 4},
    };
    // The steps run in order on one server database, each starting from what the previous one
    // left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const ToolRun run = import(step.args);
        EXPECT_EQ(run.exitCode, step.exitCode) << run.err.toStdString();
        // Only refusals are checked for the message; their item count must equal the previous
        // step's.
        if (step.exitCode != 0) {
            EXPECT_TRUE(run.err.contains(QString::fromUtf8("уже перенесён"))) << run.err.toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("tblOperations")), step.items);
    }
}

} // namespace

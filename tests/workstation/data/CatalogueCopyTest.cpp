/*
 * Copies the catalogue tables (goods, users, box names, objects) between a SQLite file and
 * PostgreSQL server databases through TTSqlBD. Each hop must keep them row for row, while
 * operations and boxes stay behind. catalogues() reads the four tables in a fixed order and joins
 * each row with '|', so lists from either engine compare directly. Tests skip when no test cluster
 * is configured. SetUp gives goods code 13 an fANumType of 2 so that this column carries a value
 * through the copy.
 */
#include "LegacyDatabase.h"

#include "data/DbError.h"
#include "data/PostgresDatabase.h"
#include "data/SqlDialect.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"

#include "support/TestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens a new connection on every call; it closes when the returned pointer goes out of scope.
std::unique_ptr<SqlDatabase> connect(const QString& place, bool onServer) {
    if (onServer) {
        auto server = std::make_unique<PostgresDatabase>();
        server->open(place);
        return server;
    }
    auto file = std::make_unique<SqliteDatabase>();
    file->open(place);
    return file;
}

// The catalogues as the pages read them: texts that are the same on both engines for the same data.
QStringList catalogues(const QString& place, bool onServer) {
    const auto db = connect(place, onServer);
    QStringList rows;
    const auto add = [&](const QString& sql) {
        const QueryResult result = db->query(sql);
        for (int r = 0; r < result.rowCount(); ++r)
            rows << result.row(r).join(u'|');
    };
    add("SELECT fCode, fVesCode, fName, fDesc, fPrice, fTara, fDateExpire, fFormatBC, fEtiketka, fBoxIdDef, "
        "fDesc1, fANumType FROM tblGoodName ORDER BY fCode");
    add("SELECT fLogin, fFullName, fPass, fRights FROM tblUsers ORDER BY fLogin");
    add("SELECT fBoxName, fBoxDec, fEtiketka, fFormatBC, fTypeBC, fTara FROM tblBoxName ORDER BY fBoxName");
    add("SELECT fId, fName, fDesc FROM tblObjects ORDER BY fId");
    return rows;
}

// Takes the first column of the first row as a number, as a COUNT query returns it.
qint64 count(const QString& place, bool onServer, const QString& sql) {
    return connect(place, onServer)->query(sql).value(0, 0).toLongLong();
}

class CatalogueCopyTest : public testing::Test {
protected:
    LegacyDatabase source{{"legacy_users.sql", "copy_source.sql"}};
    QTemporaryDir dir;
    TTSqlBD bd;

    void SetUp() override {
        if (testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        SqliteDatabase raw;
        raw.open(source.path());
        raw.exec("UPDATE tblGoodName SET fANumType = 2 WHERE fCode = '13'");
    }
    // Points bd at an empty path so it lets go of the files and servers before the fixture's
    // directories are removed.
    void TearDown() override { bd.OpenBD(QString()); }
};

// File → server → another server → file: every hop keeps the catalogues exactly and leaves the items.
TEST_F(CatalogueCopyTest, CataloguesGoEveryWayBetweenEnginesUnchanged) {
    const QStringList expected = catalogues(source.path(), false);
    // Two goods, three users, one box name and two objects, in the order catalogues() reads the
    // tables.
    ASSERT_EQ(expected.size(), 2 + 3 + 1 + 2);

    bd.OpenBD(source.path());
    ServerDatabase first;
    bd.OpenServer(first.connection());
    bd.CopyNomenklaturesFrom(source.path(), false);
    EXPECT_EQ(catalogues(first.connection(), true), expected);
    EXPECT_EQ(bd.getVersionDB(), 7);
    EXPECT_EQ(count(first.connection(), true, "SELECT COUNT(*) FROM tblOperations"), 0);
    EXPECT_EQ(count(first.connection(), true, "SELECT COUNT(*) FROM tblOperTypes"), 9);
    // Objects kept their numbers; the server's next one comes after them.
    {
        const auto db = connect(first.connection(), true);
        db->exec("INSERT INTO tblObjects (fName, fDesc) VALUES (?, ?)", {QString("Цех №3"), QString()});
        // The value comes back as text "6". The row is deleted again so the next copy compares
        // against unchanged catalogues.
        EXPECT_EQ(db->query("SELECT MAX(fId) FROM tblObjects").value(0, 0), "6");
        db->exec("DELETE FROM tblObjects WHERE fId = 6");
    }

    ServerDatabase second;
    bd.OpenServer(second.connection());
    bd.CopyNomenklaturesFrom(first.connection(), true);
    const QStringList onFirst = catalogues(first.connection(), true);
    EXPECT_EQ(catalogues(second.connection(), true), onFirst);

    const QString file = dir.filePath("с сервера.sl3");
    // This also switches the active base from the server to the new file, as the next two checks
    // confirm.
    bd.CreateClearBDWithNomenklatures(file);
    EXPECT_FALSE(bd.IsServer());
    EXPECT_EQ(bd.GetActivBase(), file);
    EXPECT_EQ(catalogues(file, false), onFirst);
    EXPECT_EQ(count(file, false, "SELECT COUNT(*) FROM tblBox"), 0);
    // The source file was only read.
    EXPECT_EQ(count(source.path(), false, "SELECT COUNT(*) FROM tblOperations"), 1);
}

TEST_F(CatalogueCopyTest, FailedCopyLeavesTheNewServerDatabaseEmpty) {
    SqliteDatabase raw;
    raw.open(source.path());
    // With tblObjects gone, the copy throws a DbError naming that table. The server stays open but
    // ends up with no tables at all, so the copy left nothing half-written.
    raw.exec("DROP TABLE tblObjects");
    raw.close();

    ServerDatabase server;
    bd.OpenServer(server.connection());
    try {
        bd.CopyNomenklaturesFrom(source.path(), false);
        FAIL() << "a source without objects was copied";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("tblObjects")) << e.text().toStdString();
    }
    EXPECT_TRUE(bd.IsServer());
    PostgresDatabase check;
    check.open(server.connection());
    EXPECT_EQ(check.query(check.dialect().tableCount()).value(0, 0), "0");
}

} // namespace

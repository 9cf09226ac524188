/*
 * Tests TTSqlBD's creating, opening, versioning and catalogue copying on SQLite files. Results are
 * checked by reading the files again through separate SqliteDatabase connections, never through
 * the object under test. The fixture gives TTSqlBD a RecordingHost, so tests can see which paths
 * it records and in what order. LegacyDatabase provides files built from fixture scripts, used
 * both as sources and as the reference schema and bytes. Many tests check that a failed open,
 * create or copy leaves the earlier database active and creates no file.
 */
#include "LegacyDatabase.h"
#include "RecordingHost.h"

#include "data/DbError.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the DbError text, or an empty string when the action finishes; other exceptions pass
// through.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

// Column declarations of every table, from the file's own schema text; formatting between the columns
// (line breaks of the readable fixture) does not count, the declarations themselves do, blanks included.
QMap<QString, QStringList> declarations(const QString& path) {
    // A separate connection reads the schema text as the file stores it, independently of TTSqlBD.
    SqliteDatabase db;
    db.open(path);
    const QueryResult rows =
        db.query("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    QMap<QString, QStringList> tables;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString sql = rows.value(r, "sql");
        // Takes the text between the first "(" and the last ")"; for "CREATE TABLE t (a integer, b
        // real(50,50))" that is "a integer, b real(50,50)".
        const QString body = sql.mid(sql.indexOf('(') + 1, sql.lastIndexOf(')') - sql.indexOf('(') - 1);
        QStringList columns;
        QString current;
        int depth = 0;
        for (const QChar c : body) {
            // Depth counts open parentheses, so the comma in real(50,50) is at depth 1 and does
            // not split the column.
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == ',' && depth == 0) {
                columns << current.trimmed();
                current.clear();
            } else {
                current += c;
            }
        }
        // The last declaration has no trailing comma, so it is added after the loop.
        columns << current.trimmed();
        tables[rows.value(r, "name")] = columns;
    }
    return tables;
}

// Opens a fresh connection on each call, so every read sees what is in the file at that moment,
// whatever sqlBD has open.
QueryResult queryFile(const QString& path, const QString& sql) {
    SqliteDatabase db;
    db.open(path);
    return db.query(sql);
}

class TTSqlBDTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingHost host;
    TTSqlBD sqlBD;

    // The host is set before each test, so writtenPaths records from the first call;
    // WorksWithoutAHost uses a TTSqlBD that has none.
    void SetUp() override { sqlBD.setHost(&host); }
    QString newPath(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(TTSqlBDTest, NewDatabaseHasTheNineTablesSeedRowsAndVersion) {
    // A Cyrillic name with a space checks that such paths are handled.
    const QString path = newPath("новая база.sl3");
    EXPECT_NO_THROW(sqlBD.CreateClearBD(path));
    EXPECT_EQ(sqlBD.GetActivBase(), path);
    EXPECT_EQ(host.writtenPaths, QStringList{path});
    EXPECT_EQ(sqlBD.getVersionDB(), 7);

    // The schema text is the one databases written by a Windows installation carry.
    LegacyDatabase legacy;
    // tblLooseTotals is taken out before the comparison, and remove returning 1 shows it was
    // present exactly once.
    auto ours = declarations(path);
    // Beside the nine: the totals the file keeps for the packing page (DatabasePreparation).
    EXPECT_EQ(ours.remove("tblLooseTotals"), 1);
    EXPECT_EQ(ours.keys(), QStringList({"tblBox", "tblBoxName", "tblGoodName", "tblGoodsInBox", "tblObjects",
                                        "tblOperTypes", "tblOperations", "tblSettings", "tblUsers"}));
    EXPECT_EQ(ours, declarations(legacy.path()));
    // Declarations keep their blanks, so the double blank before NOT NULL has to match exactly.
    EXPECT_TRUE(ours["tblBox"].contains("fCount integer  NOT NULL DEFAULT 0"));
    EXPECT_TRUE(ours["tblBox"].contains("fIsClose BOOLEAN NOT NULL DEFAULT 0"));

    const QueryResult good = queryFile(path, "SELECT * FROM tblGoodName");
    ASSERT_EQ(good.rowCount(), 1);
    // Expected texts as the engine formats them, for example the real fPrice as "25.0".
    const std::pair<const char*, const char*> goodValues[] = {
        {"fCode", "1"},
        {"fVesCode", "1"},
        {"fName", "Служебный Товар"},
        {"fPrice", "25.0"},
        {"fTara", "0.01"},
        {"fDateExpire", "10.0"},
        {"fFormatBC", "23CCCCCWWWWW"},
        {"fTypeBC", "0"},
        {"fEtiketka", "good-format-60x40.fr3"},
        {"fANumType", "1"},
        {"fShow", "1"},
        {"fDesc2", ""},
    };
    for (const auto& [column, value] : goodValues)
        EXPECT_EQ(good.value(0, column), QString::fromUtf8(value)) << column;
    EXPECT_TRUE(good.value(0, "fDesc1")
                    .startsWith(QString::fromUtf8("Вы можете переименовать \"Служебный товар\".")));

    const QueryResult box =
        queryFile(path, "SELECT fId, fBoxName, fBoxDec, fEtiketka, fTara FROM tblBoxName");
    ASSERT_EQ(box.rowCount(), 1);
    EXPECT_EQ(box.value(0, "fId"), "1");
    EXPECT_EQ(box.value(0, "fBoxName"), QString::fromUtf8("Служебный контейнер"));
    EXPECT_EQ(box.value(0, "fBoxDec"), QString::fromUtf8("Создан автоматически"));
    EXPECT_EQ(box.value(0, "fTara"), "0.0");

    const QueryResult users = queryFile(path, "SELECT fLogin, fFullName, fPass, fRights FROM tblUsers");
    ASSERT_EQ(users.rowCount(), 1);
    EXPECT_EQ(users.value(0, "fLogin"), "Admin");
    EXPECT_EQ(users.value(0, "fFullName"), QString::fromUtf8("Системный пользователь"));
    // The password is kept as an argon2id digest string, not as typed.
    EXPECT_TRUE(users.value(0, "fPass").startsWith("$argon2id$"));
    EXPECT_EQ(users.value(0, "fRights"), "2147483647");

    // fDesc is an empty string, not NULL: a NULL would turn the whole concatenation NULL and read
    // as "".
    EXPECT_EQ(queryFile(path, "SELECT fName || '/' || fDesc FROM tblObjects").value(0, 0),
              QString::fromUtf8("Основной склад/"));

    // Texts are Windows-1251 bytes, the same bytes a database written by a Windows installation holds.
    const QString rawTexts = "SELECT hex(CAST(fName AS BLOB)) FROM tblOperTypes ORDER BY fId";
    const QueryResult ourTypes = queryFile(path, rawTexts);
    // Each of the nine operation types is compared byte for byte with the legacy file's row of the
    // same position.
    ASSERT_EQ(ourTypes.rowCount(), 9);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(ourTypes.value(r, 0), queryFile(legacy.path(), rawTexts).value(r, 0)) << r;
    EXPECT_EQ(ourTypes.value(7, 0), "D4E0F1EEE2EAE020E2"); // "Фасовка в"

    // Creating over an existing database adds nothing: its rows stay as they are.
    EXPECT_NO_THROW(sqlBD.CreateClearBD(path));
    // A second CreateClearBD on the same path leaves the seeded counts at 9 and 1, so no seed row
    // is repeated.
    EXPECT_EQ(queryFile(path, "SELECT COUNT(*) FROM tblOperTypes").value(0, 0), "9");
    EXPECT_EQ(queryFile(path, "SELECT COUNT(*) FROM tblUsers").value(0, 0), "1");
}

TEST_F(TTSqlBDTest, PreparationGoesOnlyIntoDatabasesOfTheCurrentVersion) {
    // Gives "objects triggers". AND binds tighter than OR, so NOT LIKE 'sqlite%' applies only to
    // the LooseTotals names; "7 3" is three indexes, the table and three triggers, and three of
    // those are triggers.
    const auto indexes = [](const QString& path) {
        return queryFile(path,
                         "SELECT COUNT(*) || ' ' || COUNT(CASE WHEN type = 'trigger' THEN 1 END) FROM "
                         "sqlite_master WHERE name LIKE 'idx%' OR name LIKE '%LooseTotals%' AND name NOT "
                         "LIKE 'sqlite%'")
            .value(0, 0);
    };
    // The same checks run after an open and after a create over an existing file.
    const std::function<void(TTSqlBD&, const QString&)> operations[] = {
        [](TTSqlBD& bd, const QString& path) { bd.OpenBD(path); },
        [](TTSqlBD& bd, const QString& path) { bd.CreateClearBD(path); },
    };
    for (const auto& operation : operations) {
        // A version 6 file gets neither the indexes nor the totals, so it reads "0 0".
        LegacyDatabase v6({"legacy_v6.sql"});
        operation(sqlBD, v6.path());
        EXPECT_EQ(sqlBD.getVersionDB(), 6);
        EXPECT_EQ(indexes(v6.path()), "0 0");

        // Three indexes, the totals table and its three triggers.
        LegacyDatabase v7;
        operation(sqlBD, v7.path());
        EXPECT_EQ(indexes(v7.path()), "7 3");
    }
}

// A database that is not there (a share not mounted, a file moved away) is never made anew: an empty
// file in its place would take the next items and hide the real database.
TEST_F(TTSqlBDTest, OpeningAMissingFileIsRefusedAndMakesNoFile) {
    const QString path = newPath("gone.sl3");
    try {
        sqlBD.OpenBD(path);
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.cause(), DbError::Cause::MissingFile);
        // The operator's line starts with the fixed sentence, and the details name the path.
        EXPECT_TRUE(e.shownText().startsWith(QStringLiteral("Файл базы данных не найден."))) << e.what();
        EXPECT_TRUE(e.text().contains(path));
    }
    // A refused open must not create the file.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(sqlBD.IsOpen());

    // Nor by a second connection (the journal's) to an open database whose file went away.
    sqlBD.CreateClearBD(path);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW(sqlBD.openSecondConnection(), DbError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TTSqlBDTest, FailedOpenOrCreateReturnsToTheDatabaseOpenBefore) {
    const QString first = newPath("first.sl3");
    sqlBD.CreateClearBD(first);
    QFile notADatabase(newPath("notes.sl3"));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(4096, 'x'));
    notADatabase.close();
    const QString missingFolder = newPath("no/such/folder/db.sl3");
    const std::function<void(const QString&)> operations[] = {
        [&](const QString& name) { sqlBD.OpenBD(name); },
        [&](const QString& name) { sqlBD.CreateClearBD(name); },
    };
    for (const auto& operation : operations) {
        // Two kinds of bad path: a folder that does not exist, and a 4096-byte file that is not a
        // database.
        for (const QString& bad : {missingFolder, notADatabase.fileName()}) {
            EXPECT_THROW(operation(bad), DbError) << bad.toStdString();
            EXPECT_EQ(sqlBD.GetActivBase(), first);
            EXPECT_TRUE(sqlBD.IsOpen());
            // After a failure, the last path the host holds is the earlier database's again.
            EXPECT_EQ(host.writtenPaths.last(), first);
            EXPECT_EQ(sqlBD.getVersionDB(), 7);
        }
    }
    EXPECT_FALSE(QFile::exists(missingFolder));
    // The non-database file keeps its size, so neither the open nor the create wrote to it.
    EXPECT_EQ(notADatabase.size(), 4096) << "a file that is no database is left as it was";
}

TEST_F(TTSqlBDTest, FailedOpenWithNoneBeforeLeavesNoDatabaseActive) {
    const QString bad = newPath("no/such/folder/db.sl3");
    // A path in a missing folder is reported as a file not found, with the path quoted.
    EXPECT_EQ(errorOf([&] { sqlBD.OpenBD(bad); }), QString("Файл базы данных \"%1\" не найден.").arg(bad));
    EXPECT_FALSE(sqlBD.IsOpen());
    EXPECT_EQ(sqlBD.GetActivBase(), QString());
    EXPECT_EQ(host.writtenPaths, QStringList{bad}) << "the path is recorded before the open";
    // With nothing open, asking for the version throws the "not open" error.
    EXPECT_EQ(errorOf([&] { sqlBD.getVersionDB(); }), QString::fromUtf8("База данных не открыта."));
}

TEST_F(TTSqlBDTest, VersionOfOlderAndDamagedFiles) {
    LegacyDatabase v6({"legacy_v6.sql"});
    sqlBD.OpenBD(v6.path());
    EXPECT_EQ(sqlBD.getVersionDB(), 6);

    SqliteDatabase raw;
    raw.open(v6.path());
    // A raw second connection changes the settings under sqlBD; a version value that is not a
    // number shows up in the error, and no settings row gives version 0.
    raw.exec("UPDATE tblSettings SET fParamValue = 'seven'");
    EXPECT_TRUE(errorOf([&] { sqlBD.getVersionDB(); }).contains("seven"));
    raw.exec("DELETE FROM tblSettings");
    EXPECT_EQ(sqlBD.getVersionDB(), 0);
}

TEST_F(TTSqlBDTest, WorksWithoutAHost) {
    // Built without setHost, so every call runs with no host to record paths.
    TTSqlBD standalone;
    const QString path = newPath("standalone.sl3");
    EXPECT_NO_THROW(standalone.CreateClearBD(path));
    EXPECT_NO_THROW(standalone.OpenBD(path));
    EXPECT_EQ(standalone.getVersionDB(), 7);
}

class CopyWithCataloguesTest : public TTSqlBDTest, public ::testing::WithParamInterface<int> {};

TEST_P(CopyWithCataloguesTest, CopiesOnlyTheCatalogues) {
    const int version = GetParam();
    // The version 6 source adds legacy_v6.sql to the scripts of the version 7 source.
    LegacyDatabase source(version == 6 ? QStringList{"legacy_users.sql", "copy_source.sql", "legacy_v6.sql"}
                                       : QStringList{"legacy_users.sql", "copy_source.sql"});
    // On a version 7 source one good's fANumType is set to 2; the copy keeps it, while the version
    // 6 copy reads "1".
    if (version == 7) {
        SqliteDatabase raw;
        raw.open(source.path());
        raw.exec("UPDATE tblGoodName SET fANumType = 2 WHERE fCode = '13'");
    }
    sqlBD.OpenBD(source.path());
    const QString target = newPath("копия.sl3");
    EXPECT_NO_THROW(sqlBD.CreateClearBDWithNomenklatures(target));

    EXPECT_EQ(sqlBD.GetActivBase(), target);
    // mid(1) skips the source open's entry; the copy records the target twice.
    EXPECT_EQ(host.writtenPaths.mid(1), QStringList({target, target}));
    EXPECT_EQ(sqlBD.getVersionDB(), 7);

    const QueryResult goods = queryFile(target, "SELECT * FROM tblGoodName ORDER BY fId");
    ASSERT_EQ(goods.rowCount(), 2);
    EXPECT_EQ(goods.value(0, "fName"), QString::fromUtf8("Сыр 'Пошехонский'"));
    EXPECT_EQ(goods.value(0, "fDesc"), QString::fromUtf8("Твёрдый; 45%"));
    EXPECT_EQ(goods.value(0, "fPrice"), "420.5");
    EXPECT_EQ(goods.value(0, "fDesc1"), QString::fromUtf8("Хранить при +4"));
    EXPECT_EQ(goods.value(0, "fANumType"), "1");
    EXPECT_EQ(goods.value(1, "fANumType"), version == 6 ? "1" : "2");

    // Operators keep their digests, so they sign in with the same passwords.
    EXPECT_EQ(queryFile(target, "SELECT group_concat(fLogin || ':' || fPass, ' ') FROM tblUsers").value(0, 0),
              queryFile(source.path(), "SELECT group_concat(fLogin || ':' || fPass, ' ') FROM tblUsers")
                  .value(0, 0));
    EXPECT_EQ(queryFile(target, "SELECT fBoxDec FROM tblBoxName").value(0, 0),
              QString::fromUtf8("Ящик \"большой\""));
    EXPECT_EQ(queryFile(target, "SELECT group_concat(fId || ':' || fName) FROM tblObjects").value(0, 0),
              QString::fromUtf8("1:Основной склад,5:Цех №2"));
    // Boxes and operations are not copied; the target holds the 9 operation types and one settings
    // row.
    EXPECT_EQ(queryFile(target, "SELECT COUNT(*) FROM tblBox").value(0, 0), "0");
    EXPECT_EQ(queryFile(target, "SELECT COUNT(*) FROM tblOperations").value(0, 0), "0");
    EXPECT_EQ(queryFile(target, "SELECT COUNT(*) FROM tblOperTypes").value(0, 0), "9");
    EXPECT_EQ(queryFile(target, "SELECT COUNT(*) FROM tblSettings").value(0, 0), "1");
    // The source is left as it was.
    EXPECT_EQ(queryFile(source.path(), "SELECT COUNT(*) FROM tblOperations").value(0, 0), "1");
}

INSTANTIATE_TEST_SUITE_P(FromVersion, CopyWithCataloguesTest, ::testing::Values(6, 7));

TEST_F(TTSqlBDTest, CopyIntoAnExistingDatabaseAddsToItsRows) {
    const QString target = newPath("target.sl3");
    sqlBD.CreateClearBD(target);
    LegacyDatabase source({"legacy_users.sql"});
    sqlBD.OpenBD(source.path());
    sqlBD.CreateClearBDWithNomenklatures(target);
    // Users are added to the existing target's own Admin, so Admin appears twice, while its
    // objects stay as they were.
    EXPECT_EQ(queryFile(target, "SELECT group_concat(fLogin) FROM tblUsers").value(0, 0),
              QString::fromUtf8("Admin,Admin,Кладовщик,Мастер"));
    EXPECT_EQ(queryFile(target, "SELECT group_concat(fId || ':' || fName) FROM tblObjects").value(0, 0),
              QString::fromUtf8("1:Основной склад"));
    EXPECT_EQ(queryFile(target, "SELECT COUNT(*) FROM tblOperTypes").value(0, 0), "9");
}

TEST_F(TTSqlBDTest, CopyFromAFolderWithCyrillicAndQuotesInItsName) {
    LegacyDatabase source({"copy_source.sql"});
    // A folder name with Cyrillic letters and an apostrophe checks that the source path survives
    // quoting.
    QDir(dir.path()).mkdir(QString::fromUtf8("Склад O'Brien"));
    const QString sourcePath = dir.filePath(QString::fromUtf8("Склад O'Brien/база.sl3"));
    ASSERT_TRUE(QFile::copy(source.path(), sourcePath));
    sqlBD.OpenBD(sourcePath);
    const QString target = newPath("target.sl3");
    sqlBD.CreateClearBDWithNomenklatures(target);
    EXPECT_EQ(queryFile(target, "SELECT COUNT(*) FROM tblGoodName").value(0, 0), "2");
}

TEST_F(TTSqlBDTest, CopyOntoTheActiveFileIsRefused) {
    const QString path = newPath("active.sl3");
    sqlBD.CreateClearBD(path);
    const QString error =
        errorOf([&] { sqlBD.CreateClearBDWithNomenklatures(dir.filePath("./active.sl3")); });
    EXPECT_TRUE(error.contains(QString::fromUtf8("открытой базы данных"))) << error.toStdString();
    EXPECT_EQ(sqlBD.GetActivBase(), path);
    EXPECT_EQ(sqlBD.getVersionDB(), 7);
    EXPECT_EQ(queryFile(path, "SELECT COUNT(*) FROM tblUsers").value(0, 0), "1");
    // Nothing was recorded beyond the create, so the host was never pointed at the target.
    EXPECT_EQ(host.writtenPaths.size(), 1);
}

TEST_F(TTSqlBDTest, FailedCopyReturnsToTheActiveDatabase) {
    LegacyDatabase source({"copy_source.sql"});
    sqlBD.OpenBD(source.path());
    // A source without the objects table fails at the last copy, after the goods went in.
    SqliteDatabase raw;
    raw.open(source.path());
    // A raw connection drops the table under the open source, so the copy fails only at its last
    // step.
    raw.exec("DROP TABLE tblObjects");

    const QString target = newPath("half.sl3");
    EXPECT_TRUE(errorOf([&] { sqlBD.CreateClearBDWithNomenklatures(target); }).contains("tblObjects"));
    EXPECT_EQ(sqlBD.GetActivBase(), source.path());
    EXPECT_EQ(sqlBD.getVersionDB(), 7);
    // A target the copy made for itself is removed after the failure.
    EXPECT_FALSE(QFile::exists(target));

    // A target that existed keeps its tables but gets none of the rows.
    const QString existing = newPath("existing.sl3");
    {
        // Its own scope closes this connection before the copy runs.
        TTSqlBD other;
        other.CreateClearBD(existing);
    }
    EXPECT_FALSE(errorOf([&] { sqlBD.CreateClearBDWithNomenklatures(existing); }).isEmpty());
    // The existing target keeps only its own single seeded good; no copied rows stay.
    EXPECT_EQ(queryFile(existing, "SELECT COUNT(*) FROM tblGoodName").value(0, 0), "1");
    EXPECT_EQ(sqlBD.GetActivBase(), source.path());
}

} // namespace

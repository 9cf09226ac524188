/*
 * Tests the operators' table behind sign-in: automatic sign-in, password checks and digests,
 * reading, changing, creating and deleting operators, ordered lists, and the wait that grows with
 * wrong passwords. The UsersDataTest cases run once per engine, SQLite and PostgreSQL, each on a
 * fresh database prepared in SetUp. The other tests open a legacy SQLite file, or check
 * PasswordDigest, the delay rule and the rights bits on their own. The signIn helper and column
 * turn results into values for assertions, and storedDigest reads a digest straight from the file
 * without TTSqlBD.
 */
#include "LegacyDatabase.h"

#include "data/DbError.h"
#include "data/MD5Hash.h"
#include "data/PasswordDigest.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "support/SmallFilesystem.h"
#include "support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SignIn {
    bool ok = false;
    // Fields start as "untouched" so a test can see that a refused sign-in wrote nothing into
    // them.
    QString userId = "untouched";
    QString login = "untouched";
    QString rights = "untouched";
};

SignIn signIn(TTSqlBD& sqlBD, const QString& user, const QString& password) {
    SignIn s;
    // Only an accepted sign-in yields a value; its user id, login and rights are then copied out.
    const std::optional<UsersData::ValidUser> valid = sqlBD.isValidUser(user, password);
    s.ok = valid.has_value();
    if (valid) {
        s.userId = valid->user.id;
        s.login = valid->user.login;
        s.rights = valid->rights;
    }
    return s;
}

QString storedDigest(const QString& path, const QString& login) {
    SqliteDatabase db;
    db.open(path);
    // Uses a connection of its own and binds the login as a parameter; value(0, 0) is the first
    // row's first column.
    return db.query("SELECT fPass FROM tblUsers WHERE fLogin = ?", {login}).value(0, 0);
}

class UsersDataTest : public ::testing::TestWithParam<Engine> {
protected:
    std::unique_ptr<EngineTarget> place;
    TTSqlBD sqlBD;

    void SetUp() override {
        // PostgreSQL cases are skipped when no test cluster is configured; SQLite always runs.
        if (GetParam() == Engine::Postgres && testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        place = std::make_unique<EngineTarget>(GetParam());
        // For PostgreSQL the server connection is opened first. CreateClearBD then gives each test
        // a database holding only the operator Admin with id 1, which the tests below rely on.
        if (GetParam() == Engine::Postgres)
            sqlBD.OpenServer(place->target());
        sqlBD.CreateClearBD(place->target());
    }

    // The first column of every row, joined by commas.
    QString column(const QString& sql) {
        const QueryResult rows = place->open()->query(sql);
        QStringList cells;
        for (int r = 0; r < rows.rowCount(); ++r)
            cells << rows.value(r, 0);
        return cells.join(u',');
    }
};

TEST_P(UsersDataTest, AutomaticSignInOnlyForASingleOperatorWithoutPassword) {
    // A fresh database has only Admin, with no password, so Admin is offered for automatic
    // sign-in.
    std::optional<UserLogin> only = sqlBD.IsAutoLogin();
    ASSERT_TRUE(only);
    EXPECT_EQ(only->id, "1");
    EXPECT_EQ(only->login, "Admin");

    sqlBD.SetUserPassword("1", "x");
    EXPECT_FALSE(sqlBD.IsAutoLogin());

    sqlBD.SetUserPassword("1", "");
    EXPECT_TRUE(sqlBD.IsAutoLogin());
    // A second operator ends automatic sign-in even though Admin's password is still empty.
    sqlBD.CreateNewUser();
    EXPECT_FALSE(sqlBD.IsAutoLogin());
}

TEST_P(UsersDataTest, PasswordCheck) {
    const qint64 id = sqlBD.CreateNewUser();
    sqlBD.SetUserParams(QString::number(id), "Petrov", 65);
    sqlBD.SetUserPassword(QString::number(id), QString::fromUtf8("пароль1"));

    // The login matches in other Latin capitals, while the password must match exactly.
    const SignIn good = signIn(sqlBD, "PETROV", QString::fromUtf8("пароль1"));
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.userId, QString::number(id));
    EXPECT_EQ(good.login, "Petrov");
    // 65 is WriteOperations (64) plus ReadConteyner (1), as set above.
    EXPECT_EQ(good.rights, "65");

    // The second wrong value differs from the real password only in the case of its first letter,
    // and the empty password is refused too.
    for (const QString& wrong : {QString::fromUtf8("пароль2"), QString::fromUtf8("Пароль1"), QString()}) {
        const SignIn bad = signIn(sqlBD, "Petrov", wrong);
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(bad.rights, "untouched") << "a wrong password hands out no rights";
        EXPECT_EQ(bad.userId, "untouched");
        EXPECT_EQ(bad.login, "untouched");
    }
    EXPECT_FALSE(signIn(sqlBD, "Nobody", "").ok);
    // An operator name that would close the statement's quote is only a name.
    EXPECT_FALSE(signIn(sqlBD, "' OR '1'='1", "").ok);
    EXPECT_TRUE(signIn(sqlBD, "admin", "").ok);
}

TEST_P(UsersDataTest, ReadChangeAndCreate) {
    std::optional<UserRecord> user = sqlBD.GetUserParameters("1");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->login, "Admin");
    EXPECT_EQ(user->fullName, QString::fromUtf8("Системный пользователь"));
    // 2147483647 is the largest qint32; Admin and a new operator both start with these rights.
    EXPECT_EQ(user->rights, "2147483647");
    EXPECT_TRUE(PasswordDigest::matches(user->password, ""));

    const qint64 id = sqlBD.CreateNewUser();
    // On a fresh database Admin holds id 1, so the first new operator gets 2.
    EXPECT_EQ(id, 2);
    user = sqlBD.GetUserParameters("2");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->login, QString::fromUtf8("Новый оператор"));
    EXPECT_EQ(user->fullName, "");
    EXPECT_EQ(user->rights, "2147483647");

    // The name carries a quote, a semicolon and a comment mark. It must come back unchanged as
    // both login and full name, so it was stored as a value and not run as SQL.
    const QString name = QString::fromUtf8("O'Нил; DROP TABLE tblUsers; --");
    sqlBD.SetUserParams("2", name, UserRights::WriteOperations | UserRights::ReadConteyner);
    user = sqlBD.GetUserParameters("2");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->login, name);
    EXPECT_EQ(user->fullName, name);
    EXPECT_EQ(user->rights, "65");

    EXPECT_FALSE(sqlBD.GetUserParameters("99"));
}

TEST_P(UsersDataTest, NonNumericIdsAreRefusedAndNothingIsStored) {
    sqlBD.CreateNewUser();
    // Every column of every row is joined into one string, to show below that no call changed
    // anything.
    const QString before = column("SELECT fId || fLogin || fPass || fRights FROM tblUsers ORDER BY fId");
    // Each of the four calls must refuse each of these ids with a DbError.
    for (const QString& id : {QString("1 OR 1=1"), QString(""), QString("2; DELETE FROM tblUsers")}) {
        EXPECT_THROW(sqlBD.GetUserParameters(id), DbError);
        EXPECT_THROW(sqlBD.SetUserParams(id, "x", 0), DbError);
        EXPECT_THROW(sqlBD.SetUserPassword(id, "x"), DbError);
        EXPECT_THROW(sqlBD.DeleteUser(id), DbError);
    }
    EXPECT_EQ(column("SELECT fId || fLogin || fPass || fRights FROM tblUsers ORDER BY fId"), before);
}

TEST_P(UsersDataTest, DeleteIsRefusedWhileOperationsOrContainersReferToTheOperator) {
    // Operators 2 to 5 are created. The rows below refer to 2 as an operation's fOperatorID, to 3
    // as an operation's fUserId and to 4 as a container's owner, while 5 has no reference.
    for (int i = 0; i < 4; ++i)
        sqlBD.CreateNewUser();
    {
        const std::unique_ptr<SqlDatabase> db = place->open();
        db->exec("INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, fOperatorID, "
                 "fSign, fUserId, fNumer1, fNumer2) VALUES (8, 0, 1, 1, 1, 2, 1, 1, 1, 1)");
        db->exec("INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, fOperatorID, "
                 "fSign, fUserId, fNumer1, fNumer2) VALUES (8, 0, 1, 1, 1, 1, 1, 3, 2, 2)");
        db->exec("INSERT INTO tblBox (fNameId, fUserId) VALUES (1, 4)"); // an empty container is enough
    }
    struct Case {
        const char* id;
        int result;
    };
    for (const Case& c : {Case{"2", 1}, Case{"3", 1}, Case{"4", 1}, Case{"5", 0}})
        EXPECT_EQ(sqlBD.DeleteUser(c.id), c.result) << c.id;
    EXPECT_EQ(column("SELECT fId FROM tblUsers ORDER BY fId"), "1,2,3,4");
}

TEST_P(UsersDataTest, ListsAreOrderedByLogin) {
    // boris gets id 2 and Anna id 3, so ordering by login differs from ordering by id.
    sqlBD.SetUserParams(QString::number(sqlBD.CreateNewUser()), "boris", 0);
    sqlBD.SetUserParams(QString::number(sqlBD.CreateNewUser()), "Anna", 0);

    StringGrid list;
    // The second argument is the id to select: id 3 is Anna's, at row 1, while an id of 0 leaves
    // no row selected and gives -1.
    sqlBD.selectUsersToList(list, 3);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.row(0), QStringList({"1", "Admin"}));
    EXPECT_EQ(list.row(1), QStringList({"3", "Anna"}));
    EXPECT_EQ(list.row(2), QStringList({"2", "boris"}));
    EXPECT_EQ(list.selectedRow, 1);

    sqlBD.selectUsersToList(list, 0);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.selectedRow, -1);

    EXPECT_EQ(sqlBD.selectUsersToListComboBox(0), QStringList({"Admin", "Anna", "boris"}));
}

// Databases written by a Windows installation: Windows-1251 names and legacy digests.
TEST(LegacyOperators, LegacyDigestsSignInByTheirOldRuleAndStayUntilANewPasswordIsSet) {
    // Opened with OpenBD as a SQLite file holding the operators of legacy_users.sql.
    LegacyDatabase legacy({"legacy_users.sql"});
    TTSqlBD sqlBD;
    sqlBD.OpenBD(legacy.path());
    const QString storekeeper = QString::fromUtf8("Кладовщик");
    const QString master = QString::fromUtf8("Мастер");

    // There are three operators, so automatic sign-in is off even though Admin has no password.
    EXPECT_FALSE(sqlBD.IsAutoLogin());
    EXPECT_EQ(sqlBD.selectUsersToListComboBox(0), QStringList({"Admin", storekeeper, master}));

    // NOCASE folds Latin letters only: a Cyrillic name in other capitals is another name.
    EXPECT_FALSE(signIn(sqlBD, QString::fromUtf8("кладовщик"), "secret").ok);

    const SignIn s = signIn(sqlBD, storekeeper, "secret");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.userId, "2");
    EXPECT_EQ(s.login, storekeeper);
    EXPECT_EQ(s.rights, "65");

    // The takeover: a wrong password of the same length passes the old check, but must not become the
    // operator's password; the real one keeps working. The long password's check proves only its first
    // bytes, so it is not replaced either.
    EXPECT_TRUE(signIn(sqlBD, storekeeper, "zzzzzz").ok);
    EXPECT_TRUE(signIn(sqlBD, storekeeper, "secret").ok);
    EXPECT_TRUE(signIn(sqlBD, master, QString::fromUtf8("Длинный пароль 2024")).ok);
    EXPECT_TRUE(signIn(sqlBD, master, QString::fromUtf8("Длинный пароль 2024")).ok);
    EXPECT_TRUE(signIn(sqlBD, "ADMIN", "").ok);
    // All three stored digests are still legacy ones after the successful sign-ins above.
    for (const QString& name : {storekeeper, master, QStringLiteral("Admin")})
        EXPECT_TRUE(PasswordDigest::isLegacy(storedDigest(legacy.path(), name))) << name.toStdString();
    EXPECT_TRUE(sqlBD.hasLegacyPassword("2"));
    EXPECT_TRUE(sqlBD.hasLegacyPassword("1"));

    // A new password is always of the new kind, and from then on only it opens the account.
    sqlBD.SetUserPassword("2", "secret");
    // SetUserPassword stores an Argon2id string, after which the same-length password stops
    // working.
    EXPECT_TRUE(storedDigest(legacy.path(), storekeeper).startsWith("$argon2id$"));
    EXPECT_FALSE(sqlBD.hasLegacyPassword("2"));
    EXPECT_FALSE(signIn(sqlBD, storekeeper, "zzzzzz").ok);
    EXPECT_TRUE(signIn(sqlBD, storekeeper, "secret").ok);
    EXPECT_FALSE(sqlBD.hasLegacyPassword("99"));
}

TEST(LegacyOperators, SingleLegacyOperatorWithoutPasswordSignsInAutomatically) {
    // With no script argument the file holds Admin alone, with no password, as the automatic
    // sign-in below shows.
    LegacyDatabase legacy;
    TTSqlBD sqlBD;
    sqlBD.OpenBD(legacy.path());
    const std::optional<UserLogin> only = sqlBD.IsAutoLogin();
    ASSERT_TRUE(only);
    EXPECT_EQ(only->id, "1");
    EXPECT_EQ(only->login, "Admin");
    EXPECT_EQ(sqlBD.GetUserParameters("1").value_or(UserRecord()).fullName,
              QString::fromUtf8("Системный пользователь"));
}

TEST(PasswordDigest, LegacyRuleAsTheOldFilesHoldIt) {
    // MD5Hex gives uppercase hexadecimal, the form the legacy digests are compared in.
    EXPECT_EQ(MD5Hex("Kestrelhawk"), "32D3715F27DFF85856C9EC4009EE158E");
    const QString secret = "6FDA993C1662935870DB4A8DF043B10B";
    struct Case {
        const char* password;
        bool matches;
    };
    // Up to 11 characters only the length counts; from the 12th the password's leading bytes do.
    const Case cases[] = {{"secret", true}, {"qwerty", true}, {"secre", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PasswordDigest::matches(secret, c.password), c.matches) << c.password;
    EXPECT_TRUE(PasswordDigest::matches(secret.toLower(), "secret"));
    EXPECT_TRUE(PasswordDigest::matches("32D3715F27DFF85856C9EC4009EE158E", ""));
    EXPECT_FALSE(PasswordDigest::matches("32D3715F27DFF85856C9EC4009EE158E", "x"));

    // make produces a new-kind digest that checks the whole password.
    const QString fresh = PasswordDigest::make("secret");
    EXPECT_FALSE(PasswordDigest::isLegacy(fresh));
    EXPECT_TRUE(PasswordDigest::matches(fresh, "secret"));
    EXPECT_FALSE(PasswordDigest::matches(fresh, "qwerty"));
    // A string of neither kind matches no password, not even the empty one.
    EXPECT_FALSE(PasswordDigest::matches("garbage", ""));
}

TEST(PasswordDigest, CostsBeyondTheInteractiveLimitsAreRefusedUncomputed) {
    // The salt and hash stay fixed; only the cost fields in front of them vary from case to case.
    const QString tail = QStringLiteral("$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA");
    struct Case {
        const char* costs;
        bool refused;
    };
    // m=262144, t=8, p=1 still passes. A memory of 4194304, 100000 passes, four lanes, or a memory
    // too large for any integer are refused.
    const Case cases[] = {
        {"$argon2id$v=19$m=65536,t=2,p=1", false},  {"$argon2id$v=19$m=262144,t=8,p=1", false},
        {"$argon2id$v=19$m=4194304,t=2,p=1", true}, {"$argon2id$v=19$m=65536,t=100000,p=1", true},
        {"$argon2id$v=19$m=65536,t=2,p=4", true},   {"$argon2i$v=19$m=99999999999999999999,t=1,p=1", true},
    };
    for (const Case& c : cases) {
        const QString digest = QString::fromLatin1(c.costs) + tail;
        EXPECT_EQ(PasswordDigest::exceedsCostLimits(digest), c.refused) << c.costs;
        if (c.refused) {
            // A refused digest never matches, so its costs are not spent on checking a password.
            EXPECT_FALSE(PasswordDigest::matches(digest, "x")) << c.costs;
        }
    }
    EXPECT_FALSE(PasswordDigest::exceedsCostLimits(PasswordDigest::make("secret")));
    EXPECT_FALSE(PasswordDigest::exceedsCostLimits("6FDA993C1662935870DB4A8DF043B10B"));
}

TEST_P(UsersDataTest, SignInWithACostlyDigestSaysToSetThePasswordAgain) {
    const qint64 id = sqlBD.CreateNewUser();
    sqlBD.SetUserParams(QString::number(id), "Petrov", 65);
    {
        const std::unique_ptr<SqlDatabase> raw = place->open();
        // The digest is written directly, bypassing SetUserPassword, which stores a new digest of
        // its own.
        raw->exec("UPDATE tblUsers SET fPass=? WHERE fId=?",
                  {QStringLiteral("$argon2id$v=19$m=4194304,t=2,p=1$c29tZXNhbHQ$aGFzaA"), qint64(id)});
    }
    try {
        signIn(sqlBD, "Petrov", "any");
        FAIL() << "a digest over the limits must not be computed";
    } catch (const DbError& error) {
        // Instead of refusing the password, sign-in throws a DbError whose text asks for the
        // password to be set again.
        EXPECT_TRUE(error.text().contains(QString::fromUtf8("задать пароль заново"))) << error.what();
    }
}

TEST(SignInDelay, GrowsFromTheFifthWrongPasswordOnAndStopsGrowingAtFiveMinutes) {
    const struct {
        int failures;
        int seconds;
    } cases[] = {{0, 0}, {4, 0}, {5, 15}, {6, 30}, {7, 60}, {9, 240}, {10, 300}, {1000000, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(UsersData::signInDelaySeconds(c.failures), c.seconds) << c.failures;
}

// The count is the database's: a program ended by five wrong passwords and started again at once (a new
// connection) still makes the operator wait, and no password is tried meanwhile.
TEST_P(UsersDataTest, WrongPasswordsInARowMakeTheOperatorWaitAlsoAfterARestart) {
    const qint64 ivan = sqlBD.CreateNewUser();
    sqlBD.SetUserParams(QString::number(ivan), "Ivan", 64);
    sqlBD.SetUserPassword(QString::number(ivan), "secret");
    // signIn takes the current time in seconds, so the test drives the clock itself.
    const qint64 t = 1'700'000'000;
    for (int i = 1; i <= 4; ++i) {
        const SignInResult r = sqlBD.signIn("Ivan", "wrong", t + i);
        EXPECT_EQ(r.outcome, SignInResult::Outcome::WrongPassword);
        EXPECT_EQ(r.waitSeconds, 0) << i;
    }
    // The fifth failure, at t+5, starts a 15-second wait.
    SignInResult r = sqlBD.signIn("Ivan", "wrong", t + 5);
    EXPECT_EQ(r.outcome, SignInResult::Outcome::WrongPassword);
    EXPECT_EQ(r.failures, 5);
    EXPECT_EQ(r.waitSeconds, 15);

    // A second TTSqlBD opens a new connection to the same database, as a restarted program would.
    TTSqlBD restarted;
    if (GetParam() == Engine::Postgres)
        restarted.OpenServer(place->target());
    else
        restarted.OpenBD(place->target());
    r = restarted.signIn("Ivan", "secret", t + 6);
    EXPECT_EQ(r.outcome, SignInResult::Outcome::Waiting) << "the right password too waits its turn";
    // The wait ends at t+5+15 = t+20, so at t+6 14 seconds remain and the password is not checked.
    EXPECT_EQ(r.waitSeconds, 14);
    EXPECT_EQ(r.userId, QString());
    // Another operator is not held up by Ivan's count.
    EXPECT_EQ(restarted.signIn("Admin", "", t + 6).outcome, SignInResult::Outcome::Accepted);

    // At t+20 the wait is over; this sixth failure sets a 30-second wait ending at t+50.
    EXPECT_EQ(restarted.signIn("Ivan", "wrong", t + 20).waitSeconds, 30);
    r = restarted.signIn("Ivan", "secret", t + 50);
    // t+50 is exactly the end of that wait, so the right password is accepted.
    EXPECT_EQ(r.outcome, SignInResult::Outcome::Accepted);
    EXPECT_EQ(r.userId, QString::number(ivan));
    EXPECT_EQ(r.rights, "64");
    // A right password starts the count again.
    r = restarted.signIn("Ivan", "wrong", t + 51);
    // After the accepted sign-in the count restarts at 1, below the five that start a wait.
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.waitSeconds, 0);
    // The operators' table keeps the shape other programs read.
    EXPECT_EQ(column("SELECT fLogin FROM tblUsers ORDER BY fId"), "Admin,Ivan");
}

TEST(LegacyOperators, AReadOnlyDatabaseSignsInWithoutCountingWrongPasswords) {
    LegacyDatabase legacy({"legacy_users.sql"});
    // A small filesystem is mounted so the copy can be made truly read-only; where it cannot be
    // mounted, the test is skipped.
    SmallFilesystem share(1024);
    if (!share.mounted())
        GTEST_SKIP() << share.reason().toStdString();
    const QString path = share.filePath(QStringLiteral("legacy.sl3"));
    ASSERT_TRUE(QFile::copy(legacy.path(), path));
    ASSERT_TRUE(share.makeReadOnly());
    TTSqlBD sqlBD;
    sqlBD.OpenBD(path);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sqlBD.signIn("Admin", "wrong", 1000).outcome, SignInResult::Outcome::WrongPassword);
    EXPECT_EQ(sqlBD.signIn("Admin", "", 1000).outcome, SignInResult::Outcome::Accepted);
}

// Every TEST_P above runs once for SQLite and once for PostgreSQL, with engineName naming each
// instance.
INSTANTIATE_TEST_SUITE_P(Engines, UsersDataTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST(UserRights, MasksGrantTheirBits) {
    using namespace UserRights;
    // Each right is a single bit, from 1 up to 8192.
    const std::pair<Right, qint32> bits[] = {{ReadConteyner, 1},       {ReadConteynerList, 2},
                                             {ReadReport, 4},          {WriteAllConteyners, 8},
                                             {ReadUsers, 16},          {ReadConteynerNames, 32},
                                             {WriteOperations, 64},    {WriteDeleteFromOpenCont, 128},
                                             {WriteDoOpenedCont, 256}, {WriteGoods, 512},
                                             {WriteUsers, 1024},       {WriteConteynersName, 2048},
                                             {WriteScales, 4096},      {WriteSettings, 8192}};
    for (const auto& [right, value] : bits) {
        EXPECT_EQ(qint32(right), value);
        EXPECT_TRUE(granted(AutoLoginMask, right)) << value;
        EXPECT_TRUE(granted(AllRights, right)) << value;
        EXPECT_FALSE(granted(0, right)) << value;
        // Clearing only the right's own bit from AllRights must withdraw it, so no right depends
        // on another bit.
        EXPECT_FALSE(granted(AllRights & ~value, right)) << value;
    }
}

} // namespace

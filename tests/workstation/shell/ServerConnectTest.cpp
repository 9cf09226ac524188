#include "ShellFixture.h"

#include "data/IniFile.h"
#include "data/PostgresDatabase.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "shell/TFServerConnect.h"
#include "station/ServerLogin.h"
#include "support/TestServer.h"
#include "ui_TFMain.h"
#include "ui_TFServerConnect.h"

#include <QFile>

#include <optional>

#include <sys/stat.h>

namespace {

// The workstation on its own file first, with libpq's password file in the test's folder.
class ServerConnectTest : public ShellFixture {
protected:
    void SetUp() override {
        if (testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        qputenv("PGPASSFILE", QFile::encodeName(passwordFile));
        server.emplace();
        login = ServerLogin::fromConnectionString(server->connection());
        makeDatabase(local);
    }
    void TearDown() override { qunsetenv("PGPASSFILE"); }

    void writeDbSettings(const QString& lines) {
        writeSettings((QStringLiteral("[DB]\r\nPathToDB=") + local + QStringLiteral("\r\n") + lines +
                       QStringLiteral("[GLOBAL]\r\nPrintCount=2\r\n"))
                          .toUtf8());
    }
    QString setting(const char* key) const {
        return IniReadString(QStringLiteral("DB"), QString::fromLatin1(key),
                             path(QStringLiteral("settings.ini")));
    }
    QByteArray fileBytes(const QString& name) const {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Types the login into the dialog and presses "Подключиться".
    static ScriptedMessages::DialogScript typeServer(const ServerLogin& typed, const QString& password,
                                                     bool keep) {
        return [=](QDialog& dialog) {
            auto& form = *static_cast<TFServerConnect&>(dialog).form();
            form.EditHost->setText(typed.host);
            form.SpinPort->setValue(typed.port);
            form.EditDatabase->setText(typed.database);
            form.EditUser->setText(typed.user);
            form.EditPassword->setText(password);
            form.CheckBoxKeepPassword->setChecked(keep);
            form.ButtonConnect->click();
            return dialog.result();
        };
    }
    static void connectFromMenu(TFMain& main) {
        main.findChild<QAction*>(QStringLiteral("NServerConnect"))->trigger();
    }

    QString local = path(QStringLiteral("local.sl3"));
    QString passwordFile = path(QStringLiteral("pgpass"));
    std::optional<ServerDatabase> server;
    ServerLogin login;
};

TEST_F(ServerConnectTest, ConnectingCreatesTheTablesAndRecordsTheServerWithoutThePassword) {
    writeDbSettings({});
    TFMain& main = start();
    const QString password = QStringLiteral("pa:ss");
    messages.dialogScripts.push_back(typeServer(login, password, true));
    messages.answers = {true, false}; // create the tables in the empty database, with the seed rows
    connectFromMenu(main);

    ASSERT_EQ(messages.kinds, QStringList({QStringLiteral("question"), QStringLiteral("question")}))
        << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(messages.texts[0].contains(login.database));
    EXPECT_TRUE(messages.texts[1].contains(local)) << messages.texts[1].toStdString();
    EXPECT_TRUE(main.SqlBD().IsServer());
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
    EXPECT_NE(main.currentPage(), nullptr);

    // The file keeps its own line ends and the station's file for a switch back; no password anywhere.
    EXPECT_EQ(setting("Engine"), QStringLiteral("postgresql"));
    EXPECT_EQ(setting("Server"), login.connectionString());
    EXPECT_EQ(setting("StatementTimeout"), QStringLiteral("10"));
    EXPECT_EQ(setting("PathToDB"), local);
    const QByteArray settings = fileBytes(path(QStringLiteral("settings.ini")));
    EXPECT_TRUE(settings.contains("Engine=postgresql\r\n"));
    EXPECT_TRUE(settings.endsWith("[GLOBAL]\r\nPrintCount=2\r\n"));
    // The settings hold temporary paths with random letters, so the password is looked for in every
    // form it could be written in, not by a fragment a path may contain.
    for (const char* written : {"password", "pa:ss", "pa\\:ss", "pa%3Ass", "pa%3ass"})
        EXPECT_FALSE(settings.contains(written)) << written;
    // The station's open container names its database as shown, not by the connection's text.
    main.packing.ConteinerID = 1;
    main.packing.ConteinerOpened = true;
    main.rememberOpenContainer();
    EXPECT_FALSE(fileBytes(path(QStringLiteral("settings.ini"))).contains(password.toUtf8()));

    EXPECT_EQ(fileBytes(passwordFile), QStringLiteral("%1:%2:%3:%4:pa\\:ss\n")
                                           .arg(login.host)
                                           .arg(login.port)
                                           .arg(login.database, login.user)
                                           .toUtf8());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(passwordFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    main.form()->N5ShowPath->trigger();
    EXPECT_TRUE(messages.texts.last().contains(login.database)) << messages.texts.last().toStdString();
    EXPECT_FALSE(messages.texts.last().contains(password));

    // The dialog starts from the recorded server, never with a password.
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        auto& form = *static_cast<TFServerConnect&>(dialog).form();
        EXPECT_EQ(form.EditDatabase->text(), login.database);
        EXPECT_EQ(form.EditHost->text(), login.host);
        EXPECT_EQ(form.EditPassword->text(), QString());
        return int(QDialog::Rejected);
    });
    connectFromMenu(main);

    // Opening a file from the menu goes back to the file engine for the next start.
    fileDialogs.names.push_back(local);
    main.form()->N1OpenDB->trigger();
    EXPECT_FALSE(main.SqlBD().IsServer());
    EXPECT_EQ(setting("Engine"), QStringLiteral("sqlite"));
}

// A shop's first server database can start from the catalogues of the file the station worked on.
TEST_F(ServerConnectTest, NewServerDatabaseTakesTheCataloguesOfTheFileUsedBefore) {
    {
        SqliteDatabase file;
        file.open(local);
        file.exec("INSERT INTO tblGoodName (fCode, fName) VALUES ('77', ?)",
                  {QStringLiteral("Сыр «Российский»")});
    }
    writeDbSettings({});
    TFMain& main = start();
    messages.dialogScripts.push_back(typeServer(login, QStringLiteral("x"), false));
    messages.answers = {true, true};
    connectFromMenu(main);

    ASSERT_EQ(messages.kinds.size(), 2) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(main.SqlBD().IsServer());
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
    PostgresDatabase check;
    check.open(server->connection());
    EXPECT_EQ(check.query("SELECT string_agg(fName, ',' ORDER BY fCode) FROM tblGoodName").value(0, 0),
              QStringLiteral("Служебный Товар,Сыр «Российский»"));
    EXPECT_EQ(check.query("SELECT COUNT(*) FROM tblUsers").value(0, 0), QStringLiteral("1"));
}

// A refused connection leaves the station where it was: same database, same settings, no password kept.
// The dialog itself refuses a login without database or user before anything is tried.
TEST_F(ServerConnectTest, FailedConnectionChangesNothing) {
    writeDbSettings({});
    TFMain& main = start();
    ServerLogin missing = login;
    missing.database = QStringLiteral("no_such_database");
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        ServerLogin noUser = missing;
        noUser.user.clear();
        typeServer(noUser, QStringLiteral("x"), true)(dialog);
        EXPECT_EQ(dialog.result(), 0);
        return typeServer(missing, QStringLiteral("x"), true)(dialog);
    });
    // After the refusal the dialog is back with every field as typed; the operator gives up.
    QStringList shownAgain;
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        auto& form = *static_cast<TFServerConnect&>(dialog).form();
        shownAgain = {form.EditDatabase->text(), form.EditUser->text(), form.EditPassword->text(),
                      form.CheckBoxKeepPassword->isChecked() ? "kept" : "not kept"};
        return int(QDialog::Rejected);
    });
    connectFromMenu(main);
    EXPECT_EQ(shownAgain, QStringList({missing.database, missing.user, "x", "kept"}));

    ASSERT_EQ(messages.kinds, QStringList({QStringLiteral("warning"), QStringLiteral("error")}));
    EXPECT_EQ(messages.texts[0], QStringLiteral("Укажите базу данных и пользователя."));
    EXPECT_TRUE(messages.texts[1].startsWith(
        QStringLiteral("Не удалось подключиться к серверу базы данных: На сервере нет такой базы данных.")))
        << messages.texts[1].toStdString();
    EXPECT_TRUE(messages.texts[1].contains(local));
    EXPECT_FALSE(main.SqlBD().IsServer());
    EXPECT_EQ(main.SqlBD().GetActivBase(), local);
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
    EXPECT_EQ(setting("Engine"), QString());
    EXPECT_FALSE(QFile::exists(passwordFile));
}

TEST_F(ServerConnectTest, StartUpOpensTheServerOfTheSettings) {
    {
        TTSqlBD db;
        db.OpenServer(server->connection());
        db.CreateClearBD(QString());
    }
    writeDbSettings(QStringLiteral("Engine=postgresql\r\nServer=") + server->connection() +
                    QStringLiteral("\r\n"));
    TFMain& main = start();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(main.SqlBD().IsServer());
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
}

// The operator may try again (the server may be starting) or work on the station's own file; the
// settings keep the server for the next start.
TEST_F(ServerConnectTest, UnreachableServerAtStartOffersRetryOrTheLocalFile) {
    ServerLogin missing = login;
    missing.database = QStringLiteral("no_such_database");
    writeDbSettings(QStringLiteral("Engine=postgresql\r\nServer=") + missing.connectionString() +
                    QStringLiteral("\r\n"));
    messages.answers = {true, false};
    TFMain& main = start();

    ASSERT_EQ(messages.kinds, QStringList({QStringLiteral("question"), QStringLiteral("question")}));
    EXPECT_TRUE(messages.texts[0].startsWith(
        QStringLiteral("Не удалось подключиться к серверу базы данных: На сервере нет такой базы данных.")))
        << messages.texts[0].toStdString();
    // The server's own words, with the database's name, are for the administrator: in the error log.
    QFile log(dir.filePath(QStringLiteral("errors.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\"no_such_database\" does not exist"));
    EXPECT_FALSE(main.SqlBD().IsServer());
    EXPECT_EQ(main.SqlBD().GetActivBase(), local);
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
    EXPECT_EQ(setting("Engine"), QStringLiteral("postgresql"));
}

} // namespace

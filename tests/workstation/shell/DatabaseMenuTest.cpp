/*
 * Drives the main window's database menu through the fixture's fakes. fileDialogs.names queues the
 * answers for file dialogs and records their filters, and messages records message texts and
 * kinds. Each test triggers menu actions and checks several things afterwards: the active
 * database, the PathToDB setting, the signed-in operator, the status panels and the current page.
 * Together they pin down creating, opening and failing, including how a failure keeps or drops the
 * previous database.
 */
#include "ShellFixture.h"

#include "data/IniFile.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "ui_TFMain.h"

#include <QFile>
#include <QLabel>
#include <QMenu>

namespace {

using DatabaseMenuTest = ShellFixture;

TEST_F(DatabaseMenuTest, MenuHoldsItsItemsInOrder) {
    TFMain& main = start(false);
    QStringList captions;
    // Separators are recorded as "-" so the expected list shows where the menu is split.
    for (QAction* action : main.databaseMenu()->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions,
              QStringList({"Открыть базу...", "Подключиться к серверу…", "-", "Создать новую пустую базу",
                           "Создать новую базу со справочниками", "Показать путь к активной базе", "-",
                           "Редактор этикеток…", "-", "Изменить оператора", "-", "Выход"}));
    // Each shortcut is checked on the action object itself, reached through the form.
    EXPECT_EQ(main.form()->N1OpenDB->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(main.form()->N0PopupMenu->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(main.form()->N11Exit->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
}

TEST_F(DatabaseMenuTest, NewDatabaseNamesGetTheExtensionAndSignInAgain) {
    TFMain& main = start();
    const struct {
        const char* typed;
        const char* created;
    } cases[] = {{"base.SL3", "base.SL3"}, {"base", "base.sl3"}, {"base.db", "base.db.sl3"}};
    for (const auto& c : cases) {
        // A non-zero container before each trigger lets the check after it show that a new
        // database resets packing to no container.
        main.packing.ConteinerID = 5;
        // The fake save dialog returns this queued name.
        fileDialogs.names.push_back(path(QString::fromUtf8(c.typed)));
        main.form()->N3NewClearDB->trigger();
        const QString created = path(QString::fromUtf8(c.created));
        EXPECT_TRUE(QFile::exists(created)) << c.typed;
        EXPECT_EQ(main.SqlBD().GetActivBase(), created) << c.typed;
        // The settings file must now point at the created database, so the next start opens it.
        EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), main.settingsFilePath()),
                  created);
        EXPECT_EQ(main.packing.ConteinerID, 0);
        EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
        ASSERT_NE(main.currentPage(), nullptr);
    }
    // This is the filter offered by the first dialog shown.
    EXPECT_EQ(fileDialogs.filters.first(), QStringLiteral("База данных Quorvel (*.sl3)"));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// "Создана этикетка №14" names an item of the database left behind: the action panels are emptied by
// every change of database, and the operator's panel shows the new sign-in.
TEST_F(DatabaseMenuTest, TheLastActionsStatusGoesWithTheDatabase) {
    TFMain& main = start();
    const QString other = path(QStringLiteral("other.sl3"));
    makeDatabase(other);
    // Opening and creating both count as a change of database, so both must clear the panels.
    for (QAction* action : {main.form()->N1OpenDB, main.form()->N3NewClearDB}) {
        SCOPED_TRACE(action->text().toStdString());
        main.statusPanel(0)->setText(QStringLiteral("Создана этикетка №14"));
        main.statusPanel(1)->setText(QStringLiteral("2300015005003"));
        main.statusPanel(2)->setText(QStringLiteral("Вес: 0.5"));
        // The open action gets an existing database; the new action gets a bare name that gains
        // the extension.
        fileDialogs.names.push_back(action == main.form()->N1OpenDB ? other : path(QStringLiteral("new")));
        action->trigger();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(main.statusPanel(i)->text(), QString()) << "panel " << i + 1;
        // Panel four shows the operator signed in again on the new database.
        EXPECT_TRUE(main.statusPanel(3)->text().startsWith(QStringLiteral("Admin (")))
            << action->text().toStdString();
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
}

TEST_F(DatabaseMenuTest, CancelledDialogChangesNothing) {
    TFMain& main = start();
    TFramePage* page = main.currentPage();
    const QString before = main.SqlBD().GetActivBase();
    // With no name queued, both file dialogs come back empty, as if cancelled.
    main.form()->N1OpenDB->trigger();
    main.form()->N4NewDBWithNomenklatures->trigger();
    EXPECT_EQ(main.SqlBD().GetActivBase(), before);
    EXPECT_EQ(main.currentPage(), page);
}

TEST_F(DatabaseMenuTest, OpeningAnOutdatedDatabaseLeavesNobodySignedInAndNoPage) {
    TFMain& main = start();
    const QString old = path(QStringLiteral("old.sl3"));
    makeDatabase(old);
    {
        TTSqlBD db;
        db.OpenBD(old);
    }
    SqliteDatabase raw;
    raw.open(old);
    // VersionDB is set to 6, one below the 7 that a fresh database reports further down.
    raw.exec(QStringLiteral("UPDATE tblSettings SET fParamValue='6' WHERE fParamName='VersionDB'"));
    raw.close();

    fileDialogs.names.push_back(old);
    main.form()->N1OpenDB->trigger();
    // One warning is raised and nothing else.
    EXPECT_EQ(messages.kinds, QStringList{"warning"});
    EXPECT_FALSE(main.user.signedIn());
    EXPECT_TRUE(main.statusPanel(3)->text().isEmpty());
    // No page stays open and nobody is signed in while the database is outdated.
    EXPECT_EQ(main.currentPage(), nullptr);

    // The way on: a new database with the catalogues of the old one, signed in again.
    fileDialogs.names.push_back(path(QStringLiteral("fresh")));
    // Creating a database with catalogues copies them from the active, outdated file into the new
    // one.
    main.form()->N4NewDBWithNomenklatures->trigger();
    EXPECT_EQ(main.SqlBD().GetActivBase(), path(QStringLiteral("fresh.sl3")));
    EXPECT_EQ(main.SqlBD().getVersionDB(), 7);
    EXPECT_TRUE(main.user.signedIn());
    ASSERT_NE(main.currentPage(), nullptr);
}

TEST_F(DatabaseMenuTest, AFailedNewOrOpenKeepsWorkingOnThePreviousDatabase) {
    TFMain& main = start();
    const QString before = main.SqlBD().GetActivBase();
    TFramePage* page = main.currentPage();
    ASSERT_NE(page, nullptr);
    QFile notADatabase(path(QStringLiteral("notes.sl3")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give a file that SQLite cannot read as a database.
    notADatabase.write(QByteArray(4096, 'x'));
    notADatabase.close();

    const struct {
        const char* what;
        QAction* action;
        QString file;
        QString firstLine;
    } cases[] = {
        {"new in a missing folder", main.form()->N3NewClearDB, path(QStringLiteral("no/such/folder/new.sl3")),
         QStringLiteral("Не удалось открыть или создать файл базы данных")},
        {"open a file that is no database", main.form()->N1OpenDB, notADatabase.fileName(),
         QStringLiteral("Файл не является базой данных или повреждён.")},
    };
    for (const auto& c : cases) {
        messages.texts.clear();
        fileDialogs.names.push_back(c.file);
        c.action->trigger();
        // Exactly one message per failure; no second dialog follows.
        ASSERT_EQ(messages.texts.size(), 1) << c.what;
        const QString text = messages.texts.first();
        EXPECT_TRUE(text.startsWith(c.firstLine)) << text.toStdString();
        // Each failure message ends by naming the database that stays active.
        EXPECT_TRUE(text.endsWith(QStringLiteral("Работа продолжается с прежней базой данных:\n") + before))
            << text.toStdString();
        EXPECT_EQ(main.SqlBD().GetActivBase(), before) << c.what;
        EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), main.settingsFilePath()),
                  before);
        EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin")) << c.what;
        EXPECT_EQ(main.currentPage(), page) << c.what;
    }
    // A failed create leaves no file behind, and a failed open leaves the bad file at its full
    // size.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no/such/folder/new.sl3"))));
    EXPECT_EQ(notADatabase.size(), 4096);
    messages.texts.clear();
    // Show path reports the previous database, which is still open at its current version.
    main.form()->N5ShowPath->trigger();
    EXPECT_EQ(messages.texts, QStringList{before});
    EXPECT_EQ(main.SqlBD().getVersionDB(), 7);
}

TEST_F(DatabaseMenuTest, AFailedNewDatabaseWithNoneOpenBeforeLeavesNoDatabaseAndNobodySignedIn) {
    // The stored path lies in a folder that does not exist, so start opens no database.
    writeSettings("[DB]\nPathToDB=" + path(QStringLiteral("gone/db.sl3")).toUtf8() + "\n");
    TFMain& main = start();
    EXPECT_FALSE(main.SqlBD().IsOpen());
    messages.texts.clear();
    fileDialogs.names.push_back(path(QStringLiteral("missing/new.sl3")));
    main.form()->N3NewClearDB->trigger();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().endsWith(
        QStringLiteral("База данных не открыта. Откройте или создайте базу данных через «Меню».")))
        << messages.texts.first().toStdString();
    EXPECT_FALSE(main.user.signedIn());
    // With no database, the rights mask is cleared as well as the login.
    EXPECT_EQ(main.user.GlobalMask, 0);
    EXPECT_TRUE(main.statusPanel(3)->text().isEmpty());
    EXPECT_EQ(main.currentPage(), nullptr);
    messages.texts.clear();
    main.form()->N5ShowPath->trigger();
    // Show path gives the same "no database open" note when nothing is open.
    EXPECT_EQ(messages.texts,
              QStringList{
                  QStringLiteral("База данных не открыта. Откройте или создайте базу данных через «Меню».")});
}

TEST_F(DatabaseMenuTest, ADataErrorIsShownNotThrown) {
    TFMain& main = start();
    // Copying the active database onto itself is refused by the data store.
    fileDialogs.names.push_back(main.SqlBD().GetActivBase());
    main.form()->N4NewDBWithNomenklatures->trigger();
    // The refusal from the data store comes back as one error message, not as an exception out of
    // the action.
    EXPECT_EQ(messages.kinds, QStringList{"error"});
}

} // namespace

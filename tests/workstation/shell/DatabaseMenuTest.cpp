#include "ShellFixture.h"

#include "data/IniFile.h"
#include "data/SqlDatabase.h"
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
    for (QAction* action : main.databaseMenu()->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions, QStringList({"Открыть базу...", "-", "Создать новую пустую базу",
                                     "Создать новую базу со справочниками", "Показать путь к активной базе",
                                     "-", "Редактор этикеток…", "-", "Изменить оператора", "-", "Выход"}));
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
        main.packing.ConteinerID = 5;
        fileDialogs.names.push_back(path(QString::fromUtf8(c.typed)));
        main.form()->N3NewClearDB->trigger();
        const QString created = path(QString::fromUtf8(c.created));
        EXPECT_TRUE(QFile::exists(created)) << c.typed;
        EXPECT_EQ(main.SqlBD().GetActivBase(), created) << c.typed;
        EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), main.SettingsFilePath),
                  created);
        EXPECT_EQ(main.packing.ConteinerID, 0);
        EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
        ASSERT_NE(main.CurrentFrame, nullptr);
    }
    EXPECT_EQ(fileDialogs.filters.first(), QStringLiteral("База данных Quorvel (*.sl3)"));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(DatabaseMenuTest, CancelledDialogChangesNothing) {
    TFMain& main = start();
    TFramePage* page = main.CurrentFrame;
    const QString before = main.SqlBD().GetActivBase();
    main.form()->N1OpenDB->trigger();
    main.form()->N4NewDBWithNomenklatures->trigger();
    EXPECT_EQ(main.SqlBD().GetActivBase(), before);
    EXPECT_EQ(main.CurrentFrame, page);
}

TEST_F(DatabaseMenuTest, OpeningAnOutdatedDatabaseLeavesNobodySignedInAndNoPage) {
    TFMain& main = start();
    const QString old = path(QStringLiteral("old.sl3"));
    makeDatabase(old);
    {
        TTSqlBD db;
        db.OpenBD(old);
    }
    SqlDatabase raw;
    raw.open(old);
    raw.exec(QStringLiteral("UPDATE tblSettings SET fParamValue='6' WHERE fParamName='VersionDB'"));
    raw.close();

    fileDialogs.names.push_back(old);
    main.form()->N1OpenDB->trigger();
    EXPECT_EQ(messages.kinds, QStringList{"warning"});
    EXPECT_FALSE(main.user.signedIn());
    EXPECT_TRUE(main.statusPanel(3)->text().isEmpty());
    EXPECT_EQ(main.CurrentFrame, nullptr);

    // The way on: a new database with the catalogues of the old one, signed in again.
    fileDialogs.names.push_back(path(QStringLiteral("fresh")));
    main.form()->N4NewDBWithNomenklatures->trigger();
    EXPECT_EQ(main.SqlBD().GetActivBase(), path(QStringLiteral("fresh.sl3")));
    EXPECT_EQ(main.SqlBD().getVersionDB(), 7);
    EXPECT_TRUE(main.user.signedIn());
    ASSERT_NE(main.CurrentFrame, nullptr);
}

TEST_F(DatabaseMenuTest, ADataErrorIsShownNotThrown) {
    TFMain& main = start();
    // Copying the active database onto itself is refused by the data store.
    fileDialogs.names.push_back(main.SqlBD().GetActivBase());
    main.form()->N4NewDBWithNomenklatures->trigger();
    EXPECT_EQ(messages.kinds, QStringList{"error"});
}

} // namespace

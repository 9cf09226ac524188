/*
 * Drives the main window TFMain through start-up scenarios built on ShellFixture. A test writes a
 * settings file and, where needed, a database in the fixture's folder, then calls start(). Where
 * start(false) is used, the test calls FormShow or openAtStart itself before start-up runs.
 * Messages, file dialogs and page life are not shown to a user; the fixture records them in
 * messages, fileDialogs and pageLog, and each test asserts on those records. Tests that start
 * twice call workstation.reset() in between, so the second start reads the settings and database
 * the first one left on disk.
 */
#include "ShellFixture.h"

#include "ProgramVersion.h"
#include "data/IniFile.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "shell/LookBar.h"
#include "shell/TFMain.h"
#include "station/StartArguments.h"
#include "ui_TFMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using StartUpTest = ShellFixture;

// The full text of the warning for a database older than the program; the test compares it whole,
// line breaks included.
const QString OutdatedWarning =
    QStringLiteral("База имеет устаревший формат.\nЧтоб преобразовать в новый формат "
                   "выберите:\n 'Файл'->'Создать новую базу со справочниками'");

// No settings file is written, so every value checked before FormShow is the one the program uses
// when the file has none.
TEST_F(StartUpTest, FirstStartCreatesTheDatabaseSignsAdminInAndOpensPacking) {
    TFMain& main = start(false);
    Ui::TFMain* ui = main.form();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quorvel - профессиональная фасовка"));
    EXPECT_EQ(ui->sPageControl1->currentIndex(), 1);
    EXPECT_EQ(ui->LabelVes->text(), QStringLiteral("отключен"));
    EXPECT_EQ(ui->sComboBoxVesType->count(), 7);
    EXPECT_EQ(ui->sComboBoxVesType->currentIndex(), 0);
    EXPECT_TRUE(ui->sComboBoxCOMPort->currentText().isEmpty());
    EXPECT_EQ(ui->LabelVesType->text(), QStringLiteral("брутто"));
    EXPECT_TRUE(ui->CheckBoxSysDate->isChecked());
    EXPECT_EQ(ui->DateEditForUse->date(), QDate::currentDate());
    EXPECT_TRUE(ui->sCheckBoxSkinned->isChecked());
    EXPECT_TRUE(main.skins().active());
    EXPECT_EQ(main.config.PrintCount, 1);
    EXPECT_EQ(main.config.AutoCount, 2);
    EXPECT_EQ(main.config.ScalesPosPoint, -1);
    EXPECT_TRUE(main.config.workWithoutConteyner);
    EXPECT_EQ(main.scale.VesPrinted, -9999999);
    EXPECT_EQ(main.statusPanel(3)->width(), 300);
    EXPECT_FALSE(main.user.signedIn());

    // FormShow runs the start-up: with no stored path it creates the database in the fixture
    // folder, records the path in the settings file and signs in without asking.
    main.FormShow();
    const QString database = path(QStringLiteral("sqldbquorvel.sl3"));
    EXPECT_TRUE(QFile::exists(database));
    EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), main.settingsFilePath()),
              database);
    // A newly made database reports version 7; the later tests lower it to 6 or replace it with
    // text to reach the other start-up paths.
    EXPECT_EQ(main.SqlBD().getVersionDB(), 7);
    EXPECT_TRUE(messages.dialogsRun.isEmpty()); // signed in without a dialog
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
    EXPECT_EQ(main.user.GlobalMask, 268435455);
    EXPECT_TRUE(main.statusPanel(3)->text().startsWith(QStringLiteral("Admin (")));
    EXPECT_TRUE(ui->sComboBoxVesType->isEnabled());
    EXPECT_TRUE(main.navigationBar()->isOpen(0));
    EXPECT_FALSE(main.navigationBar()->isOpen(1));
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Packing);
    // pageLog holds the page's life in order: created once, then placed, with nothing before or
    // after.
    EXPECT_EQ(pageLog,
              QStringList({"create packing1", "before placement packing1", "after placement packing1"}));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// makeDatabase builds a current database; the raw update then lowers its stored version to 6, so
// start-up treats it as outdated.
TEST_F(StartUpTest, OutdatedDatabaseWarnsAndSignsNobodyIn) {
    const QString database = path(QStringLiteral("old.sl3"));
    makeDatabase(database);
    {
        // The inner block ends raw's lifetime before start() opens the same file.
        SqliteDatabase raw;
        raw.open(database);
        raw.exec(QStringLiteral("UPDATE tblSettings SET fParamValue='6' WHERE fParamName='VersionDB'"));
    }
    writeSettings("[DB]\nPathToDB=" + database.toUtf8() + "\n");
    TFMain& main = start();
    // Exactly one warning with one beep, and no sign-in. The user mask is 0 and no page opens, yet
    // the program keeps running.
    EXPECT_EQ(messages.kinds, QStringList{"warning"});
    EXPECT_EQ(messages.texts, QStringList{OutdatedWarning});
    EXPECT_EQ(messages.beeps, 1);
    EXPECT_FALSE(main.user.signedIn());
    EXPECT_EQ(main.user.GlobalMask, 0);
    EXPECT_EQ(main.currentPage(), nullptr);
    EXPECT_TRUE(pageLog.isEmpty());
    EXPECT_FALSE(main.programEnded());

    // The show-path action still works without a signed-in user; it reports the stored path as an
    // information message.
    main.form()->N5ShowPath->trigger();
    EXPECT_EQ(messages.texts.last(), database);
    EXPECT_EQ(messages.kinds.last(), QStringLiteral("information"));
}

TEST_F(StartUpTest, DatabaseWithoutTablesShowsTheErrorAndStops) {
    // A database file of another program: a database, but without tblSettings.
    const QString database = path(QStringLiteral("other.sl3"));
    {
        SqliteDatabase raw;
        raw.open(database);
        // The result is a valid SQLite file with only an unrelated table, so opening succeeds and
        // the failure comes from reading tblSettings.
        raw.exec(QStringLiteral("CREATE TABLE t (x)"));
    }
    writeSettings("[DB]\nPathToDB=" + database.toUtf8() + "\n");
    TFMain& main = start();
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    // The operator reads Russian only; the engine's words stay behind «Подробнее…».
    EXPECT_FALSE(messages.texts.first().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << messages.texts.first().toStdString();
    // The details carry the engine's own text, which names the missing table.
    EXPECT_TRUE(messages.details.value(0).contains(QStringLiteral("tblSettings")));
    EXPECT_FALSE(main.user.signedIn());
    EXPECT_EQ(main.currentPage(), nullptr);
}

// A stored path that is not there (the file moved away, or a share not mounted: its mount point is an
// empty folder) is never made anew: an empty database there would take the next items.
TEST_F(StartUpTest, MissingDatabaseIsSaidAndNotCreated) {
    // The existing but empty "share" folder stands for an unmounted mount point; the first path
    // covers a file that simply moved away.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("share"))));
    for (const QString& database :
         {path(QStringLiteral("gone.sl3")), path(QStringLiteral("share/shop.sl3"))}) {
        SCOPED_TRACE(database.toStdString());
        // The fixture keeps messages across restarts, so they are cleared each pass; otherwise
        // ASSERT_EQ would still see the previous pass's error.
        messages.texts.clear();
        messages.kinds.clear();
        writeSettings("[DB]\nPathToDB=" + database.toUtf8() + "\n");
        TFMain& main = start();
        ASSERT_EQ(messages.kinds, QStringList{"error"});
        EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("Файл базы данных не найден.")))
            << messages.texts.first().toStdString();
        EXPECT_TRUE(messages.texts.first().contains(database));
        EXPECT_FALSE(main.user.signedIn());
        EXPECT_EQ(main.currentPage(), nullptr);
        // Closing also writes the settings. The checks after it prove that close neither creates
        // the file nor drops the stored path.
        main.close();
        EXPECT_FALSE(QFileInfo::exists(database));
        // The settings keep the path, so the next start finds the database once the share is back.
        EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"),
                                path(QStringLiteral("settings.ini"))),
                  database);
        // reset destroys the workstation, so the next pass's start() builds a new one that reads
        // the settings afresh.
        workstation.reset();
    }
}

TEST_F(StartUpTest, EmptyDatabaseFileSaysSoAndWhatToDoAndStaysEmpty) {
    // The file has zero bytes; the text tells this case apart from a missing file and from a
    // foreign database.
    const QString database = path(QStringLiteral("empty.sl3"));
    {
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    writeSettings("[DB]\nPathToDB=" + database.toUtf8() + "\n");
    TFMain& main = start();
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_EQ(
        messages.texts.first(),
        QStringLiteral("Файл базы данных пуст. Создайте новую базу через «Меню» или выберите другой файл."));
    EXPECT_TRUE(messages.details.value(0).contains(QStringLiteral("tblSettings")));
    EXPECT_FALSE(main.user.signedIn());
    EXPECT_EQ(main.currentPage(), nullptr);
    main.close();
    EXPECT_EQ(QFileInfo(database).size(), 0) << "nothing is written into the file";

    // Chosen by the operator as the place of a new database, it becomes one.
    workstation.reset();
    messages.texts.clear();
    messages.kinds.clear();
    // The second start fails again on the same empty file. The messages were cleared before it, so
    // they hold only this start's error.
    TFMain& again = start();
    // The file-dialog answer is queued before the action that asks for it. The new-database action
    // then turns the empty file into a version-7 database with Admin signed in.
    fileDialogs.names.push_back(database);
    again.form()->N3NewClearDB->trigger();
    EXPECT_EQ(again.SqlBD().getVersionDB(), 7);
    EXPECT_EQ(again.user.GlobalUserLogin, QStringLiteral("Admin"));
}

// openAtStart must come before FormShow, so the given file replaces the stored path for this
// start. A successful open also writes the given path into PathToDB.
TEST_F(StartUpTest, ADatabaseGivenAtStartTakesThePlaceOfTheSettingsOneAndIsRecorded) {
    const QString usual = path(QStringLiteral("usual.sl3"));
    const QString given = path(QStringLiteral("given.sl3"));
    makeDatabase(usual);
    makeDatabase(given);
    writeSettings("[DB]\nPathToDB=" + usual.toUtf8() + "\n");
    TFMain& main = start(false);
    // The arguments are filled by hand rather than through parse, so none of parse's file checks
    // run here.
    StartArguments arguments;
    arguments.kind = StartArguments::Kind::Database;
    arguments.file = given;
    main.openAtStart(arguments);
    main.FormShow();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(main.SqlBD().activeDescription(), given);
    EXPECT_TRUE(main.user.signedIn());
    EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), main.settingsFilePath()),
              given);
}

TEST_F(StartUpTest, SupportTabKeepsTheKnownVersionAndNamesThePackageBesideIt) {
    TFMain& main = start(false);
    // The version label keeps a fixed text, and the package label carries packageVersion().
    EXPECT_EQ(main.form()->LabelVersion->text(), QStringLiteral("Версия: 2.3.7  (05.12.2017)"));
    const auto* package = main.findChild<QLabel*>(QStringLiteral("LabelPackageVersion"));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->text(), QStringLiteral("Пакет quorvel ") + QLatin1String(packageVersion()));
    // indexOf takes a non-const widget pointer, hence the const_cast. The package label must sit
    // directly after the version label in the contacts layout.
    EXPECT_EQ(main.form()->contactsLayout->indexOf(const_cast<QLabel*>(package)),
              main.form()->contactsLayout->indexOf(main.form()->LabelVersion) + 1);
}

TEST_F(StartUpTest, AGivenFileThatIsNoDatabaseIsSaidAndTheSettingsOneOpensUntouched) {
    const QString usual = path(QStringLiteral("usual.sl3"));
    const QString given = path(QStringLiteral("notes.sl3"));
    makeDatabase(usual);
    {
        // The file has the database extension but holds plain text, so it passes the extension
        // check and fails only when opened.
        QFile file(given);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database, only named like one\n");
    }
    writeSettings("[DB]\nPathToDB=" + usual.toUtf8() + "\n");
    TFMain& main = start(false);
    StartArguments arguments;
    arguments.kind = StartArguments::Kind::Database;
    arguments.file = given;
    main.openAtStart(arguments);
    main.FormShow();
    ASSERT_EQ(messages.kinds, QStringList{"error"})
        << messages.texts.join(QLatin1String("\n---\n")).toStdString();
    // Exactly one error, ending with the line that says the stored database opens instead. The
    // stored path stays in the settings, and the given file's bytes are unchanged.
    EXPECT_TRUE(
        messages.texts.first().endsWith(QStringLiteral("Открывается база данных из настроек программы.")))
        << messages.texts.first().toStdString();
    EXPECT_EQ(main.SqlBD().activeDescription(), usual);
    EXPECT_TRUE(main.user.signedIn());
    EXPECT_EQ(IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), main.settingsFilePath()),
              usual);
    QFile file(given);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "not a database, only named like one\n");
}

// The settings file a start-up and a close leave behind: nothing but the program's own lines change.
TEST_F(StartUpTest, SettingsFileOfGarbageGainsTheProgramsLinesOnceAndNeverGrowsAgain) {
    // The bytes are written as the whole settings file, with no section or key the program knows.
    const QByteArray garbage = QByteArray::fromHex("00fffe9a5b810a803d010d02d003") + QByteArray(4000, '\xC8');
    writeSettings(garbage);
    start(false).close();
    const QByteArray first = [&] {
        QFile file(path(QStringLiteral("settings.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The first close keeps the original bytes as a prefix and adds under 1024 bytes of its own
    // lines.
    EXPECT_TRUE(first.startsWith(garbage));
    EXPECT_LT(first.size(), garbage.size() + 1024);
    workstation.reset();
    start(false).close();
    QFile file(path(QStringLiteral("settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A second start and close must leave the file byte for byte as the first close left it, so
    // the program's lines are not appended again.
    EXPECT_EQ(file.readAll(), first);
}

TEST_F(StartUpTest, SettingsFileWithAnOverlongLineIsSaidOnceAndLeftAsItWas) {
    // The one line longer than IniLineLimit makes the whole file refused. Even PrintCount=4, which
    // comes before it, is not applied and the default 1 stays.
    const QByteArray settings = "[GLOBAL]\nPrintCount=4\n" + QByteArray(IniLineLimit + 100, 'z') + "\n";
    writeSettings(settings);
    TFMain& main = start();
    EXPECT_TRUE(main.statusPanel(2)->text().startsWith(QStringLiteral("Файл настроек")))
        << main.statusPanel(2)->text().toStdString();
    EXPECT_EQ(main.config.PrintCount, 1) << "the defaults are used";
    EXPECT_TRUE(main.user.signedIn()) << "the program works on, with its default database";
    EXPECT_TRUE(messages.texts.isEmpty());
    main.close();
    QFile file(path(QStringLiteral("settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After close the file still equals what was written, so close does not write the settings
    // over a refused file.
    EXPECT_EQ(file.readAll(), settings);
}

// Another workstation holds the file's lock: while the statement waits, the status line says so (painted
// at once, since the window's thread is inside the wait), and it is given back when the lock is released.
TEST_F(StartUpTest, LockedDatabaseIsWaitedForWithAStatusLine) {
    TFMain& main = start();
    // The window must be shown and exposed, or no paint events reach the status label.
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QLabel* line = main.statusPanel(0);
    const QString before = line->text();
    QStringList painted;
    // The filter logs the label's text at every paint and returns false, so painting goes on as
    // usual.
    struct PaintRecorder : QObject {
        QStringList& texts;
        PaintRecorder(QStringList& into)
            : texts(into) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                texts << static_cast<QLabel*>(watched)->text();
            return false;
        }
    } recorder(painted);
    line->installEventFilter(&recorder);

    sqlite3* other = nullptr;
    // A second connection opens the same file and takes an exclusive lock. A thread rolls it back
    // after 1500 ms, so the lock lasts long enough for the status line to be painted.
    ASSERT_EQ(sqlite3_open(main.SqlBD().GetActivBase().toUtf8(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    // getVersionDB blocks on the main thread until the lock is released, then reads 7.
    EXPECT_EQ(main.SqlBD().getVersionDB(), 7);
    // The thread still uses the handle, so it is joined before the handle is closed.
    release.join();
    sqlite3_close(other);
    line->removeEventFilter(&recorder);
    EXPECT_TRUE(std::any_of(painted.begin(), painted.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("База данных занята другим рабочим местом, ожидание"));
    })) << painted.join(QLatin1Char('|')).toStdString();
    // Once the wait is over, the status line shows the text it had before.
    EXPECT_EQ(line->text(), before);
}

TEST_F(StartUpTest, UnreadableVersionSignsNobodyInAndNoPageOpensOnTheStartingRights) {
    const QString database = path(QStringLiteral("bad.sl3"));
    makeDatabase(database);
    {
        SqliteDatabase raw;
        raw.open(database);
        // The stored version becomes a word instead of a number, so it cannot be read as a
        // version.
        raw.exec(QStringLiteral("UPDATE tblSettings SET fParamValue='seven' WHERE fParamName='VersionDB'"));
    }
    writeSettings("[DB]\nPathToDB=" + database.toUtf8() + "\n");
    TFMain& main = start();
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_FALSE(main.user.signedIn());
    EXPECT_EQ(main.currentPage(), nullptr);
    // The rest of the database works, and the mask still holds every right, yet nobody has signed in.
    main.OpenPage(PageKind::Goods);
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::AccessDenied);
    EXPECT_TRUE(pageLog.isEmpty());
}

// The support tab speaks Russian like the rest of the window; the settings keep the style's own name.
TEST_F(StartUpTest, TheSkinSwitchAndListShowRussianNamesAndStoreTheStylesOwn) {
    TFMain& main = start();
    Ui::TFMain* ui = main.form();
    // Any Latin letter in a shown text fails the check; the item data, not the text, holds the
    // style names looked up below.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    EXPECT_FALSE(latin.match(ui->sCheckBoxSkinned->text()).hasMatch())
        << ui->sCheckBoxSkinned->text().toStdString();
    const int classic = ui->sComboBoxSkins->findData(QStringLiteral("Windows"));
    ASSERT_GE(classic, 0);
    for (const char* style : {"Fusion", "Windows"}) {
        const int at = ui->sComboBoxSkins->findData(QString::fromLatin1(style));
        ASSERT_GE(at, 0) << style;
        EXPECT_FALSE(latin.match(ui->sComboBoxSkins->itemText(at)).hasMatch())
            << ui->sComboBoxSkins->itemText(at).toStdString();
    }
    // The selected item's data is the active skin's name, so the list starts on the skin in use.
    EXPECT_EQ(ui->sComboBoxSkins->currentData().toString(), main.skins().skinName());

    // Choosing an item switches the skin at once, and close stores the style name, not the Russian
    // text.
    ui->sComboBoxSkins->setCurrentIndex(classic);
    EXPECT_EQ(main.skins().skinName(), QStringLiteral("Windows"));
    main.close();
    EXPECT_EQ(IniReadString(QStringLiteral("SKIN"), QStringLiteral("SkinName"), main.settingsFilePath()),
              QStringLiteral("Windows"));
}

// All four bounds are present and fit an 800x600 screen, so they apply exactly. SkinActive=0 turns
// skins off and disables the skin list. ComboBoxIsGross=0 shows "нетто". NotUseSysData=0 with
// DataForUse=15.03.2024 sets the date edit, and the container closing time is midnight of that
// day.
TEST_F(StartUpTest, StoredBoundsApplyOnlyWhenAllFourArePresent) {
    // Bounds that fit the test's screen (800x600); larger ones are brought onto it (test_screens).
    writeSettings("[UIPOS]\nTop=40\nLeft=30\nWidth=700\nHeight=500\n[SKIN]\nSkinActive=0\n"
                  "[GLOBAL]\nComboBoxIsGross=0\nNotUseSysData=0\nDataForUse=15.03.2024\nAvtomatON=1\n");
    TFMain& main = start(false);
    EXPECT_EQ(main.pos(), QPoint(30, 40));
    EXPECT_EQ(main.size(), QSize(700, 500));
    EXPECT_FALSE(main.skins().active());
    EXPECT_FALSE(main.form()->sCheckBoxSkinned->isChecked());
    EXPECT_FALSE(main.form()->sComboBoxSkins->isEnabled());
    EXPECT_EQ(main.form()->LabelVesType->text(), QStringLiteral("нетто"));
    EXPECT_FALSE(main.form()->CheckBoxSysDate->isChecked());
    EXPECT_EQ(main.form()->DateEditForUse->date(), QDate(2024, 3, 15));
    EXPECT_EQ(main.containerClosingTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_TRUE(main.config.AvtomatON);
}

TEST_F(StartUpTest, ThreeBoundsAndAnEmptyChosenDateAreIgnored) {
    // Width is present but Height is not, so none of the bounds apply. The empty DataForUse falls
    // back to today's date.
    writeSettings("[UIPOS]\nTop=40\nLeft=30\nWidth=900\n[GLOBAL]\nNotUseSysData=0\nDataForUse=\n");
    TFMain& main = start(false);
    // The designed 1024x700, or less where the screen is smaller (test_screens), and not the width read.
    EXPECT_LE(main.width(), 1024);
    EXPECT_LE(main.height(), 700);
    EXPECT_NE(main.width(), 900);
    EXPECT_NE(main.pos(), QPoint(30, 40));
    EXPECT_EQ(main.form()->DateEditForUse->date(), QDate::currentDate());
}

// Close writes each listed key from the current window and config values, and it closes the
// packing page.
TEST_F(StartUpTest, CloseWritesEveryKeyAndAMaximisedCloseKeepsTheBounds) {
    TFMain& main = start();
    main.move(11, 22);
    main.resize(880, 610);
    main.config.PrintCount = 4;
    main.config.ScalesPosPoint = 2;
    main.config.sPanelAnderListW = 333;
    main.form()->sComboBoxCOMPort->setEditText(QStringLiteral("/dev/pts/9"));
    main.form()->sComboBoxVesType->setCurrentIndex(6);
    main.form()->ComboBoxIsGross->setCurrentIndex(0);
    main.form()->CheckBoxSysDate->setChecked(false);
    main.form()->DateEditForUse->setDate(QDate(2025, 1, 2));
    main.close();
    EXPECT_EQ(main.currentPage(), nullptr);
    // mid takes the last two entries: the packing page is closed, then destroyed.
    EXPECT_EQ(pageLog.mid(pageLog.size() - 2), QStringList({"close packing1", "destroy packing1"}));

    const QString ini = main.settingsFilePath();
    // The file path is taken from main, so the reads go to the same settings file close wrote.
    const auto value = [&](const char* section, const char* key) {
        return IniReadString(QString::fromLatin1(section), QString::fromLatin1(key), ini);
    };
    const QStringList expected[] = {
        {"UIPOS", "Top", "22"},
        {"UIPOS", "Left", "11"},
        {"UIPOS", "Width", "880"},
        {"UIPOS", "Height", "610"},
        {"UIPOS", "sPanelAnderListW", "333"},
        {"SKIN", "SkinName", "Fusion"},
        {"SKIN", "SkinActive", "1"},
        {"COMPORT", "COMNAME", "/dev/pts/9"},
        {"COMPORT", "VESTYPE", "6"},
        {"GLOBAL", "PrintCount", "4"},
        {"GLOBAL", "ComboBoxIsGross", "0"},
        {"GLOBAL", "AutoCount", "2"},
        {"GLOBAL", "ScalesPosPoint", "2"},
        {"GLOBAL", "isEkran800480", "0"},
        {"GLOBAL", "workWithoutConteyner", "1"},
        {"GLOBAL", "AvtomatON", "0"},
        {"GLOBAL", "NotUseSysData", "0"},
        {"GLOBAL", "DataForUse", "02.01.2025"},
    };
    for (const QStringList& key : expected)
        EXPECT_EQ(value(key[0].toLatin1(), key[1].toLatin1()), key[2])
            << key.join(QLatin1Char('/')).toStdString();
    // SkinDirectory and PathToDB depend on the machine and folder, so only their presence is
    // checked.
    EXPECT_FALSE(value("SKIN", "SkinDirectory").isEmpty());
    EXPECT_FALSE(value("DB", "PathToDB").isEmpty());

    workstation.reset();
    TFMain& again = start(false);
    // After a maximised close, Width stays at 880 and sPanelAnderListW at 333 rather than the 500
    // set here, so the stored bounds survive.
    again.setWindowState(Qt::WindowMaximized);
    again.config.sPanelAnderListW = 500;
    again.close();
    EXPECT_EQ(value("UIPOS", "Width"), QStringLiteral("880"));
    EXPECT_EQ(value("UIPOS", "sPanelAnderListW"), QStringLiteral("333"));
}

TEST_F(StartUpTest, ScreenshotOfTheMainWindowAfterAFreshStart) {
    TFMain& main = start(false);
    main.resize(1100, 700);
    main.show();
    // The queued start-up runs once the window is on screen.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(main.user.signedIn());
    main.navigationBar()->openSection(1);
    main.navigationBar()->openSection(2);
    main.OpenPage(PageKind::Settings);
    // The page fades in over 100 ms while skins are on.
    QTest::qWait(300);
    // The macro string is joined with the file name at compile time; saving fails if that folder
    // does not exist.
    const QString file = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/main-window.png");
    ASSERT_TRUE(main.grab().save(file));
    EXPECT_TRUE(QFile::exists(file));
    main.close();
}

} // namespace

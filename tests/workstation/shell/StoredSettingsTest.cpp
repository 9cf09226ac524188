/*
 * Checks how StoredSettings reads and writes the workstation's INI file, how database names get
 * their extension, and how AppPaths chooses and fills the folder the program keeps its files in.
 * Every StoredSettingsTest case works on settings.ini inside its own temporary folder: read turns
 * missing or malformed keys into defaults or -1, and write stores the keys it owns. Write also
 * leaves any value equal to what read produced exactly as it stood in the file, so an untouched
 * file comes back byte for byte. The AppPaths cases build folder layouts under temporary roots and
 * call chooseBaseDir repeatedly to show that only missing files are copied in.
 */
#include "station/StoredSettings.h"
#include "data/AnsiText.h"
#include "data/IniFile.h"
#include "station/AppPaths.h"
#include "station/DbFileName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder; settings.ini does not exist in it until writeFile or
// StoredSettings::write creates it.
class StoredSettingsTest : public ::testing::Test {
protected:
    // Writes raw bytes with no encoding or line-ending conversion, so a test controls exactly what
    // read sees and what a byte comparison expects.
    void writeFile(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Reads one key straight through IniReadString, not through StoredSettings, to check the text
    // write actually put in the file.
    QString value(const char* section, const char* key) {
        return IniReadString(QString::fromLatin1(section), QString::fromLatin1(key), path);
    }

    // dir must stay declared before path: members initialise in declaration order and path is
    // built from dir.filePath.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
};

// With no file at all, every field comes from the defaults, including a mix of true and false
// flags and non-zero numbers such as AutoCount 2 and ScalesPosPoint -1.
TEST_F(StoredSettingsTest, MissingFileGivesEveryDefault) {
    const StoredSettings s = StoredSettings::read(path);
    EXPECT_FALSE(s.hasBounds());
    EXPECT_EQ(s.config.sPanelAnderListW, 225);
    EXPECT_TRUE(s.SkinName.isEmpty());
    EXPECT_TRUE(s.SkinActive);
    EXPECT_TRUE(s.COMNAME.isEmpty());
    EXPECT_EQ(s.VESTYPE, 0);
    EXPECT_EQ(s.config.PrintCount, 1);
    EXPECT_EQ(s.ComboBoxIsGross, 1);
    EXPECT_EQ(s.config.AutoCount, 2);
    EXPECT_EQ(s.config.ScalesPosPoint, -1);
    EXPECT_FALSE(s.config.isEkran800480);
    EXPECT_TRUE(s.config.workWithoutConteyner);
    EXPECT_FALSE(s.config.AvtomatON);
    EXPECT_TRUE(s.config.AutoReconnect);
    EXPECT_EQ(s.config.VesDelta, 0);
    EXPECT_EQ(s.config.VesMin, 0);
    EXPECT_TRUE(s.NotUseSysData);
    EXPECT_FALSE(QFile::exists(path)); // reading never creates the file
}

// Traces the parse rules: "abc" and "x" are not decimal integers, so they read as -1; an empty
// PrintCount falls back to 1; SkinActive=2 is not 1, so it is false.
TEST_F(StoredSettingsTest, ValuesAreReadByTheIntegerRules) {
    writeFile("[UIPOS]\nTop=10\nLeft=20\nWidth=800\n"
              "[COMPORT]\nVESTYPE=abc\nCOMNAME=ttyUSB0\n"
              "[SKIN]\nSkinActive=2\nSkinName=Windows\n"
              "[GLOBAL]\nPrintCount=\nAutoCount=x\nisEkran800480=1\nworkWithoutConteyner=0\n"
              "AvtomatON=1\nVesDelta=15\nVesMin=-3\nNotUseSysData=1\nDataForUse=01.02.2024\n");
    // Height is missing from [UIPOS], so it keeps NoBound while Top, Left and Width are read.
    const StoredSettings s = StoredSettings::read(path);
    // Three of four bounds are as good as none.
    EXPECT_FALSE(s.hasBounds());
    EXPECT_EQ(s.Top, 10);
    // A bound left at NoBound is what makes hasBounds false here.
    EXPECT_EQ(s.Height, StoredSettings::NoBound);
    // Not a decimal integer reads as -1, not as the default; an empty value gives the default.
    EXPECT_EQ(s.VESTYPE, -1);
    EXPECT_EQ(s.config.AutoCount, -1);
    EXPECT_EQ(s.config.PrintCount, 1);
    // Flags are on exactly when 1.
    EXPECT_FALSE(s.SkinActive);
    EXPECT_TRUE(s.config.isEkran800480);
    EXPECT_FALSE(s.config.workWithoutConteyner);
    EXPECT_TRUE(s.config.AvtomatON);
    EXPECT_EQ(s.config.VesDelta, 15);
    EXPECT_EQ(s.config.VesMin, -3);
    EXPECT_EQ(s.COMNAME, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(s.SkinName, QStringLiteral("Windows"));
    // The chosen date matters only while the system date is not used.
    EXPECT_TRUE(s.DataForUse.isEmpty());
}

// Sets every written field to a non-default value, then checks both the raw file text and a full
// read-back.
TEST_F(StoredSettingsTest, WriteStoresEveryKeyAndReadsBackTheSame) {
    StoredSettings s;
    s.Top = 5;
    s.Left = 6;
    s.Width = 700;
    s.Height = 500;
    s.SkinDirectory = QStringLiteral("/opt/q/Skins");
    s.SkinName = QStringLiteral("Fusion");
    s.SkinActive = false;
    s.COMNAME = QStringLiteral("/dev/pts/7");
    s.VESTYPE = 4;
    s.config.PrintCount = 3;
    s.config.sPanelAnderListW = 300;
    s.config.AutoCount = 5;
    s.config.ScalesPosPoint = 2;
    s.config.isEkran800480 = true;
    s.config.workWithoutConteyner = false;
    s.config.AvtomatON = true;
    s.config.AutoReconnect = false;
    s.ComboBoxIsGross = 0;
    s.NotUseSysData = false;
    s.DataForUse = QStringLiteral("03.04.2025");
    // The second argument is false here; the maximised-close test below passes true, which keeps
    // the stored bounds.
    s.write(path, false);

    // Flags are stored as the text "0" or "1", matching the read rule that only 1 is on.
    EXPECT_EQ(value("SKIN", "SkinActive"), QStringLiteral("0"));
    // SkinDirectory is checked only in the raw file, since the round trip below never compares it.
    EXPECT_EQ(value("SKIN", "SkinDirectory"), QStringLiteral("/opt/q/Skins"));
    EXPECT_EQ(value("GLOBAL", "isEkran800480"), QStringLiteral("1"));
    EXPECT_EQ(value("GLOBAL", "NotUseSysData"), QStringLiteral("0"));
    // Hand-edited keys are never written.
    EXPECT_TRUE(value("GLOBAL", "VesDelta").isEmpty());

    const StoredSettings back = StoredSettings::read(path);
    EXPECT_TRUE(back.hasBounds());
    // bounds() is built as QRect(Left, Top, Width, Height), so Left 6 and Top 5 give QRect(6, 5,
    // 700, 500).
    EXPECT_EQ(back.bounds(), QRect(6, 5, 700, 500));
    EXPECT_EQ(back.config.sPanelAnderListW, 300);
    EXPECT_EQ(back.SkinName, s.SkinName);
    EXPECT_FALSE(back.SkinActive);
    EXPECT_EQ(back.COMNAME, s.COMNAME);
    EXPECT_EQ(back.VESTYPE, 4);
    EXPECT_EQ(back.config.PrintCount, 3);
    EXPECT_EQ(back.config.AutoCount, 5);
    EXPECT_EQ(back.config.ScalesPosPoint, 2);
    EXPECT_FALSE(back.config.workWithoutConteyner);
    EXPECT_TRUE(back.config.AvtomatON);
    EXPECT_FALSE(back.config.AutoReconnect);
    EXPECT_EQ(back.ComboBoxIsGross, 0);
    EXPECT_EQ(back.DataForUse, s.DataForUse);
}

// With true passed to write, the window position and panel width already in the file are kept, and
// an empty COMNAME does not replace the stored port name.
TEST_F(StoredSettingsTest, MaximisedCloseKeepsBoundsAndEmptyPortKeepsName) {
    writeFile("[UIPOS]\nTop=1\nLeft=2\nWidth=3\nHeight=4\nsPanelAnderListW=99\n[COMPORT]\nCOMNAME=ttyS1\n");
    StoredSettings s;
    s.Top = s.Left = 50;
    s.Width = s.Height = 900;
    s.config.sPanelAnderListW = 400;
    s.COMNAME.clear();
    s.write(path, true);
    const StoredSettings back = StoredSettings::read(path);
    // The file's Left=2 and Top=1 survive even though the object held 50 for both, so the
    // rectangle is (2, 1, 3, 4).
    EXPECT_EQ(back.bounds(), QRect(2, 1, 3, 4));
    EXPECT_EQ(back.config.sPanelAnderListW, 99);
    EXPECT_EQ(back.COMNAME, QStringLiteral("ttyS1"));
}

// A settings file from a Windows installation, hand-edited: every key present, some in forms the
// program reads its own way. Read at the start and written at the close with nothing changed, it comes
// back byte for byte; a value the operator changed is written in the file's own encoding.
TEST_F(StoredSettingsTest, ValuesTheProgramDidNotSetAreNeverWrittenBack) {
    // AnsiText::encode turns the text into the bytes a Windows installation writes; the file keeps
    // its CRLF endings, a comment line and a [PRINT] section.
    const QByteArray original = AnsiText::encode(QStringLiteral(
        "; Рабочее место упаковки\r\n"
        "[UIPOS]\r\nTop=10\r\nLeft=20\r\nWidth=800\r\nHeight=600\r\nsPanelAnderListW=0225\r\n"
        "[SKIN]\r\nSkinDirectory=C:\\Программа\\Skins\r\nSkinName=Зима\r\nSkinActive=да\r\n"
        "[COMPORT]\r\nCOMNAME=COM3\r\nVESTYPE=abc\r\nAutoReconnect=1\r\n"
        "[GLOBAL]\r\nPrintCount=два\r\nComboBoxIsGross= 1\r\nAutoCount=+2\r\nScalesPosPoint=-1\r\n"
        "isEkran800480=0\r\nworkWithoutConteyner=yes\r\nAvtomatON=0\r\nVesDelta=5\r\nVesMin=0\r\n"
        "NotUseSysData=0\r\nDataForUse=01.02.2024\r\n"
        "[PRINT]\r\nPrinterName=Принтер этикеток\r\nPdfFolder=\r\nOffsetX=0,5\r\nOffsetY=много\r\n"));
    writeFile(original);
    // Unreadable values do not stop the read: "два" gives PrintCount -1, "abc" gives VESTYPE -1
    // and "да" gives SkinActive false.
    StoredSettings s = StoredSettings::read(path);
    EXPECT_EQ(s.config.PrintCount, -1);
    EXPECT_EQ(s.VESTYPE, -1);
    EXPECT_FALSE(s.SkinActive);
    EXPECT_EQ(s.SkinName, QStringLiteral("Зима"));
    // Given the text the file already holds, this write-only key has nothing new to store.
    s.SkinDirectory = QStringLiteral("C:\\Программа\\Skins"); // the skin manager's, written only
    s.write(path, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Nothing was changed after reading, so forms such as "0225", " 1", "+2", "yes" and "0,5" stay
    // as the operator typed them.
    EXPECT_EQ(file.readAll(), original);
    file.close();

    // After two real changes, only those two lines may differ, each re-encoded the way the rest of
    // the file is.
    s.config.PrintCount = 2;
    s.config.print.PrinterName = QStringLiteral("Склад");
    s.write(path, false);
    QByteArray expected = original;
    expected.replace(AnsiText::encode(QStringLiteral("PrintCount=два")), "PrintCount=2");
    expected.replace(AnsiText::encode(QStringLiteral("PrinterName=Принтер этикеток")),
                     AnsiText::encode(QStringLiteral("PrinterName=Склад")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

// ".sl3" is found case-insensitively and only after a dot: "base.db" gets ".sl3" appended, and so
// does the bare name "sl3".
TEST(DbFileNameTest, Sl3IsAppendedUnlessPresentInAnyCase) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"base.SL3", "base.SL3"},     {"base", "base.sl3"}, {"base.db", "base.db.sl3"},
        {"/tmp/a.Sl3", "/tmp/a.Sl3"}, {"sl3", "sl3.sl3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withDatabaseExtension(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

// A writable executable folder is kept, and the note is empty when the chosen folder is the
// executable's own.
TEST(AppPathsTest, UnwritableExecutableFolderMovesFilesToTheUserDataFolder) {
    QTemporaryDir exe;
    QTemporaryDir data;
    EXPECT_EQ(AppPaths::chooseBaseDir(exe.path(), data.path()), exe.path());
    EXPECT_EQ(AppPaths::fallbackNote(exe.path(), exe.path()), QString());
    // /proc refuses new files even to root, unlike a folder with its write bits cleared.
    const QString userDir = data.filePath(QStringLiteral("Quorvel"));
    // The fallback folder is created by chooseBaseDir itself, as the exists check after it shows.
    EXPECT_EQ(AppPaths::chooseBaseDir(QStringLiteral("/proc"), userDir), userDir);
    EXPECT_TRUE(QDir(userDir).exists());
    // The status bar names both folders, so the files are found where they went.
    const QString note = AppPaths::fallbackNote(QStringLiteral("/proc"), userDir);
    EXPECT_TRUE(note.contains(QStringLiteral("/proc")) && note.contains(userDir)) << note.toStdString();
}

// Builds a package layout under a temporary root so that shippedDir resolves bin to the sibling
// share/quorvel folder.
TEST(AppPathsTest, InstalledProgramKeepsItsFilesInTheUserDataFolderAndCopiesTheShippedTemplatesItLacks) {
    // An unpacked package: usr/bin/Quorvel and usr/share/quorvel/Formats, all of it writable.
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString shipped = root.filePath(QStringLiteral("usr/share/quorvel"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(shipped + QStringLiteral("/Formats/pictures")));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(shipped + QStringLiteral("/Formats/item.fr3"), "shipped");
    write(shipped + QStringLiteral("/Formats/pictures/logo.png"), "picture");
    EXPECT_EQ(AppPaths::shippedDir(bin), shipped);

    const QString userDir = root.filePath(QStringLiteral("home/.local/share/Quorvel"));
    // Unlike the plain temporary folder above, this layout makes chooseBaseDir pick the user
    // folder even though bin is writable.
    EXPECT_EQ(AppPaths::chooseBaseDir(bin, userDir), userDir);
    EXPECT_EQ(AppPaths::fallbackNote(bin, userDir), QString()) << "where an installed program belongs";
    // Nothing is written beside the executable; the Formats tree, subfolders included, is copied
    // into the user folder.
    EXPECT_TRUE(QDir(bin).isEmpty());
    QFile copied(userDir + QStringLiteral("/Formats/item.fr3"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "shipped");
    copied.close();
    EXPECT_TRUE(QFile::exists(userDir + QStringLiteral("/Formats/pictures/logo.png")));

    // The operator's edits survive the next start, also when the shipped template changed (an upgrade);
    // a template that a new version adds arrives, and so does one the operator deleted.
    write(userDir + QStringLiteral("/Formats/item.fr3"), "edited");
    write(shipped + QStringLiteral("/Formats/item.fr3"), "shipped, version 2");
    write(shipped + QStringLiteral("/Formats/added.fr3"), "added");
    QFile::remove(userDir + QStringLiteral("/Formats/pictures/logo.png"));
    // A second start copies only what the user folder lacks: the edited item.fr3 stays, added.fr3
    // arrives and the deleted logo.png comes back.
    EXPECT_EQ(AppPaths::chooseBaseDir(bin, userDir), userDir);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "edited");
    copied.close();
    QFile added(userDir + QStringLiteral("/Formats/added.fr3"));
    ASSERT_TRUE(added.open(QIODevice::ReadOnly));
    EXPECT_EQ(added.readAll(), "added");
    EXPECT_TRUE(QFile::exists(userDir + QStringLiteral("/Formats/pictures/logo.png")));
}

// siteDir maps a prefix's bin to etc/quorvel under that prefix, with /usr/bin as the one case
// mapped to /etc/quorvel at the root.
TEST(AppPathsTest, SiteTemplatesWinOverShippedOnesAndSiteSettingsStartANewUser) {
    // An installed program under a private root: usr/bin, usr/share/quorvel and the site's etc/quorvel.
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString shipped = root.filePath(QStringLiteral("usr/share/quorvel/Formats"));
    const QString site = root.filePath(QStringLiteral("etc/quorvel"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(shipped) &&
                QDir().mkpath(site + QStringLiteral("/Formats")));
    EXPECT_EQ(AppPaths::siteDir(bin), site);
    EXPECT_EQ(AppPaths::siteDir(QStringLiteral("/usr/bin")), QStringLiteral("/etc/quorvel"));
    EXPECT_EQ(AppPaths::siteDir(QStringLiteral("/opt/packing/bin")),
              QStringLiteral("/opt/packing/etc/quorvel"));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // A missing file reads as "(missing)", so a failed copy shows in the comparison instead of as
    // an empty array.
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    write(shipped + QStringLiteral("/item.fr3"), "shipped");
    write(shipped + QStringLiteral("/box.fr3"), "shipped box");
    write(site + QStringLiteral("/Formats/item.fr3"), "the site's item");
    write(site + QStringLiteral("/Formats/shop.fr3"), "the site's own");
    write(site + QStringLiteral("/settings.ini"), "[GLOBAL]\r\nPrintCount=2\r\n");

    const QString user = root.filePath(QStringLiteral("home/.local/share/Quorvel"));
    EXPECT_EQ(AppPaths::chooseBaseDir(bin, user), user);
    // For the same name the site's template wins over the shipped one, while shipped templates the
    // site lacks still arrive.
    EXPECT_EQ(read(user + QStringLiteral("/Formats/item.fr3")), "the site's item");
    EXPECT_EQ(read(user + QStringLiteral("/Formats/shop.fr3")), "the site's own");
    EXPECT_EQ(read(user + QStringLiteral("/Formats/box.fr3")), "shipped box");
    // The site's settings.ini becomes the starting file of a user folder that has none.
    EXPECT_EQ(read(user + QStringLiteral("/settings.ini")), "[GLOBAL]\r\nPrintCount=2\r\n");

    // Later starts leave the user's own settings alone, whatever the site changes.
    write(user + QStringLiteral("/settings.ini"), "[GLOBAL]\r\nPrintCount=5\r\n");
    write(site + QStringLiteral("/settings.ini"), "[GLOBAL]\r\nPrintCount=3\r\n");
    EXPECT_EQ(AppPaths::chooseBaseDir(bin, user), user);
    EXPECT_EQ(read(user + QStringLiteral("/settings.ini")), "[GLOBAL]\r\nPrintCount=5\r\n");
}

} // namespace

/*
 * Tests the INI helpers IniReadString, IniReadInteger, IniWriteString and IniFileProblem against
 * real files in a temporary folder. The fixture writes raw bytes and reads them back, so tests can
 * compare file contents byte for byte. Reading matches section and key names without regard to
 * case, trims values and strips one pair of quotes. Writing changes or adds exactly one line and
 * keeps the file's line ends, encoding and other lines. A table of files of the kinds met in use
 * drives a parameterized test, and a line longer than IniLineLimit makes the writer leave the file
 * alone.
 */
#include "data/IniFile.h"
#include "data/AnsiText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets its own temporary folder; settings.ini inside it does not exist until something
// writes it.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // dir is declared before path, so the folder exists when filePath is called in this
    // initializer.
    QString path = dir.filePath(QStringLiteral("settings.ini"));

    void writeFile(const QByteArray& bytes) {
        QFile f(path);
        // ASSERT is allowed here because the function returns void; a failed open ends the helper
        // before the write.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray fileBytes() {
        QFile f(path);
        // EXPECT is used rather than ASSERT because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(IniFileTest, ReadsValuesIgnoringCaseAndSpacing) {
    // The file mixes a comment line, padded text, a quoted value and a UTF-8 Cyrillic path, and it
    // is queried in other letter cases.
    writeFile("; comment=1\n[DB]\n  PathToDB = /data/база.sl3  \n[global]\nPrintCount=3\nQuoted=\"a b\"\n");
    EXPECT_EQ(IniReadString("db", "pathtodb", path), QStringLiteral("/data/база.sl3"));
    EXPECT_EQ(IniReadString("GLOBAL", "Quoted", path), QStringLiteral("a b"));
    EXPECT_EQ(IniReadString("GLOBAL", "PathToDB", path), QString()); // key of another section
    EXPECT_EQ(IniReadString("DB", "missing", path), QString());
    // A file that does not exist reads as an empty value, with no exception.
    EXPECT_EQ(IniReadString("DB", "PathToDB", dir.filePath("none.ini")), QString());
}

// A missing or empty key gives the default, 7. Text, a fraction or a number beyond the int range,
// such as 99999999999, gives -1.
TEST_F(IniFileTest, IntegerRules) {
    writeFile("[GLOBAL]\nPrintCount=3\nNeg=-100\nEmpty=\nWord=abc\nHalf=1.5\nHuge=99999999999\n");
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {{"PrintCount", 3}, {"Neg", -100}, {"Empty", 7}, {"Missing", 7},
                          {"Word", -1},      {"Half", -1},  {"Huge", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(IniReadInteger("GLOBAL", c.key, 7, path), c.expected) << c.key;
}

TEST_F(IniFileTest, WriteCreatesFileSectionAndKey) {
    // No file exists yet, so the first write creates it with LF line ends. A key is added at the
    // end of its section, and a new section goes at the end of the file.
    IniWriteString("DB", "PathToDB", "/a.sl3", path);
    IniWriteString("GLOBAL", "PrintCount", "2", path);
    IniWriteString("DB", "Other", "x", path);
    EXPECT_EQ(fileBytes(), QByteArray("[DB]\nPathToDB=/a.sl3\nOther=x\n[GLOBAL]\nPrintCount=2\n"));
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsOtherLines) {
    // The existing section "[db]" keeps its spelling, while the changed key line takes the
    // caller's "PathToDB". The added key goes after the section's last key, before the blank line,
    // in CR LF like the rest.
    writeFile("; keep me\r\n[db]\r\npathtodb=/old.sl3\r\n\r\n[UIPOS]\r\nTop=1\r\n");
    IniWriteString("DB", "PathToDB", "/new.sl3", path);
    IniWriteString("DB", "Added", "1", path);
    EXPECT_EQ(fileBytes(),
              QByteArray("; keep me\r\n[db]\r\nPathToDB=/new.sl3\r\nAdded=1\r\n\r\n[UIPOS]\r\nTop=1\r\n"));
}

TEST_F(IniFileTest, ValueWithLineBreakCannotForgeAKey) {
    // Line breaks inside a value must not produce a GLOBAL section that the reader would see.
    IniWriteString("DB", "PathToDB", "/a.sl3\n[GLOBAL]\nPrintCount=9", path);
    EXPECT_EQ(IniReadString("GLOBAL", "PrintCount", path), QString());
    EXPECT_EQ(IniReadInteger("GLOBAL", "PrintCount", 1, path), 1);
}

TEST_F(IniFileTest, ValuesTheReaderWouldChangeAreWrittenQuoted) {
    // The reader trims and strips one pair of matching quotes; such values must still come back as written.
    for (const QString& value :
         {QStringLiteral("\"Fusion\""), QStringLiteral("'a'"), QStringLiteral("  padded "),
          QStringLiteral("\""), QStringLiteral("plain"), QString()}) {
        // Each value is written and read back in turn; the empty QString must also come back
        // empty.
        IniWriteString("SKIN", "SkinName", value, path);
        EXPECT_EQ(IniReadString("SKIN", "SkinName", path), value);
    }
    EXPECT_TRUE(fileBytes().contains("SkinName=\n")) << "an empty value stays empty";
}

TEST_F(IniFileTest, FailedWriteIsAnErrorAndLeavesNoFile) {
    // The folder does not exist, so the write throws and no file is made.
    const QString unwritable = dir.filePath(QStringLiteral("no-such-folder/settings.ini"));
    EXPECT_THROW(IniWriteString("DB", "PathToDB", "/a.sl3", unwritable), std::runtime_error);
    EXPECT_FALSE(QFile::exists(unwritable));
}

// Settings files as they come from the field, each given one write: the bytes after the write are
// exactly the bytes before with the one line the program changed (or added).
struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    QString value;
    QByteArray after;
};

// Builds Windows-1251 bytes from a UTF-16 literal through AnsiText::encode, for files written in
// that encoding.
QByteArray cp1251(const char16_t* text) {
    return AnsiText::encode(QString::fromUtf16(text));
}

// Binary bytes, a NUL, a bracket and an equals sign among them, and no line end at the end.
const char GarbageBytes[] = "\x00\xff\xfe\x9a[\x81\n\x80=\x01\r\x02\xd0\x03";
// The explicit length keeps the leading NUL, which a constructor taking a C string would stop at;
// the minus one drops the terminator.
const QByteArray Garbage(GarbageBytes, sizeof GarbageBytes - 1);

std::vector<WriteCase> writeCases() {
    const QByteArray windows =
        cp1251(u"; Настройки рабочего места\r\n[DB]\r\nPathToDB=C:\\Фасовка\\база.sl3\r\n"
               u"[PRINT]\r\nPrinterName=Принтер этикеток\r\n\r\n[GLOBAL]\r\nPrintCount=1\r\n");
    // One byte over IniLineLimit, so the write is refused and the file stays as it was.
    const QByteArray longLine = "[DB]\nPathToDB=/a.sl3\n" + QByteArray(IniLineLimit + 1, 'x') + "\n";
    return {
        {"Windows1251NewKeyInItsEncoding", windows, "PRINT", "PdfFolder", QStringLiteral("D:\\Этикетки"),
         cp1251(
             u"; Настройки рабочего места\r\n[DB]\r\nPathToDB=C:\\Фасовка\\база.sl3\r\n[PRINT]\r\n"
             u"PrinterName=Принтер этикеток\r\nPdfFolder=D:\\Этикетки\r\n\r\n[GLOBAL]\r\nPrintCount=1\r\n")},
        {"Windows1251ChangedValueInPlace", windows, "GLOBAL", "PrintCount", QStringLiteral("3"),
         windows.left(windows.size() - 3) + "3\r\n"},
        {"Windows1251NewSectionAtTheEnd", windows, "COMPORT", "COMNAME", QStringLiteral("ttyUSB0"),
         windows + "[COMPORT]\r\nCOMNAME=ttyUSB0\r\n"},
        {"Windows1251SameValueWritesNothing", windows, "DB", "PathToDB",
         QStringLiteral("C:\\Фасовка\\база.sl3"), windows},
        {"Utf8StaysUtf8", "[DB]\nPathToDB=/дом/база.sl3\n; комментарий\n", "DB", "PathToDB",
         QStringLiteral("/новая.sl3"), "[DB]\nPathToDB=/новая.sl3\n; комментарий\n"},
        {"ByteOrderMarkKept", "\xEF\xBB\xBF[SKIN]\r\nSkinName=Зима\r\n", "SKIN", "SkinActive",
         QStringLiteral("0"), "\xEF\xBB\xBF[SKIN]\r\nSkinName=Зима\r\nSkinActive=0\r\n"},
        {"CarriageReturnsOnly", "[UIPOS]\rTop=1\rLeft=2\r", "UIPOS", "Width", QStringLiteral("800"),
         "[UIPOS]\rTop=1\rLeft=2\rWidth=800\r"},
        {"LastLineWithoutLineEnd", "[DB]\nPathToDB=/a.sl3", "DB", "Other", QStringLiteral("x"),
         "[DB]\nPathToDB=/a.sl3\nOther=x"},
        {"ValueInTheFilesOwnSpellingStays", "[GLOBAL]\nPrintCount= \"2\" \n", "GLOBAL", "PrintCount",
         QStringLiteral("2"), "[GLOBAL]\nPrintCount= \"2\" \n"},
        {"GarbageKeptAndTheSectionAdded", Garbage, "DB", "PathToDB", QStringLiteral("/a.sl3"),
         Garbage + "\n[DB]\nPathToDB=/a.sl3\n"},
        {"GarbageWrittenTwiceGrowsOnce", Garbage + "\n[DB]\nPathToDB=/a.sl3\n", "DB", "PathToDB",
         QStringLiteral("/a.sl3"), Garbage + "\n[DB]\nPathToDB=/a.sl3\n"},
        {"LongLineLeavesTheFileAlone", longLine, "DB", "PathToDB", QStringLiteral("/b.sl3"), longLine},
    };
}

class IniWriteTable : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTable, ChangesOnlyItsOwnLine) {
    const WriteCase& c = GetParam();
    writeFile(c.before);
    // Only a file bigger than the limit is refused. Even a write of the same value returns true,
    // although it changes no bytes.
    const bool refused = c.before.size() > IniLineLimit;
    EXPECT_EQ(IniWriteString(c.section, c.key, c.value, path), !refused);
    const QByteArray after = fileBytes();
    // The hex dump on failure shows exactly which bytes differ.
    EXPECT_EQ(after, c.after) << after.toHex(' ').toStdString();
    EXPECT_EQ(IniReadString(c.section, c.key, path), refused ? QString() : c.value);
    EXPECT_EQ(IniFileProblem(path).isEmpty(), !refused);
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(FieldFiles, IniWriteTable, ::testing::ValuesIn(writeCases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(IniFileTest, Windows1251ValuesReadInTheirEncoding) {
    // Values in a Windows-1251 file are decoded to Unicode when read.
    writeFile(cp1251(u"[PRINT]\r\nPrinterName=Принтер этикеток\r\n[COMPORT]\r\nCOMNAME=/dev/весы\r\n"));
    EXPECT_EQ(IniReadString("PRINT", "PrinterName", path), QStringLiteral("Принтер этикеток"));
    EXPECT_EQ(IniReadString("COMPORT", "COMNAME", path), QStringLiteral("/dev/весы"));
}

TEST_F(IniFileTest, Windows1251FileRefusesACharacterItLacksAndStaysAsItWas) {
    const QByteArray before = cp1251(u"[DB]\nPathToDB=/база.sl3\n");
    writeFile(before);
    // These characters do not exist in Windows-1251, so the write throws and the file's bytes stay
    // as before.
    EXPECT_THROW(IniWriteString("DB", "PathToDB", QStringLiteral("/日本.sl3"), path), std::runtime_error);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(IniFileTest, LongLineIsSaidOnceAndReadsAsNoValues) {
    writeFile("[GLOBAL]\r\nPrintCount=3\r\n" + QByteArray(IniLineLimit + 1, '\x01'));
    EXPECT_EQ(IniReadInteger("GLOBAL", "PrintCount", 1, path), 1);
    EXPECT_TRUE(IniFileProblem(path).contains(QStringLiteral("строка 3 длиннее 64 КБ")))
        << IniFileProblem(path).toStdString();
    // A line of just the limit is a line like any other.
    writeFile("[GLOBAL]\nPrintCount=3\n" + QByteArray(IniLineLimit, ' '));
    // A line of exactly IniLineLimit bytes is accepted, so the limit itself is allowed.
    EXPECT_EQ(IniReadInteger("GLOBAL", "PrintCount", 1, path), 3);
    EXPECT_TRUE(IniFileProblem(path).isEmpty());
}

} // namespace

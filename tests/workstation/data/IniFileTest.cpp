#include "data/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));

    void writeFile(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray fileBytes() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(IniFileTest, ReadsValuesIgnoringCaseAndSpacing) {
    writeFile("; comment=1\n[DB]\n  PathToDB = /data/база.sl3  \n[global]\nPrintCount=3\nQuoted=\"a b\"\n");
    EXPECT_EQ(IniReadString("db", "pathtodb", path), QStringLiteral("/data/база.sl3"));
    EXPECT_EQ(IniReadString("GLOBAL", "Quoted", path), QStringLiteral("a b"));
    EXPECT_EQ(IniReadString("GLOBAL", "PathToDB", path), QString()); // key of another section
    EXPECT_EQ(IniReadString("DB", "missing", path), QString());
    EXPECT_EQ(IniReadString("DB", "PathToDB", dir.filePath("none.ini")), QString());
}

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
    IniWriteString("DB", "PathToDB", "/a.sl3", path);
    IniWriteString("GLOBAL", "PrintCount", "2", path);
    IniWriteString("DB", "Other", "x", path);
    EXPECT_EQ(fileBytes(), QByteArray("[DB]\nPathToDB=/a.sl3\nOther=x\n[GLOBAL]\nPrintCount=2\n"));
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsOtherLines) {
    writeFile("; keep me\r\n[db]\r\npathtodb=/old.sl3\r\n\r\n[UIPOS]\r\nTop=1\r\n");
    IniWriteString("DB", "PathToDB", "/new.sl3", path);
    IniWriteString("DB", "Added", "1", path);
    EXPECT_EQ(fileBytes(),
              QByteArray("; keep me\r\n[db]\r\nPathToDB=/new.sl3\r\nAdded=1\r\n\r\n[UIPOS]\r\nTop=1\r\n"));
}

TEST_F(IniFileTest, ValueWithLineBreakCannotForgeAKey) {
    IniWriteString("DB", "PathToDB", "/a.sl3\n[GLOBAL]\nPrintCount=9", path);
    EXPECT_EQ(IniReadString("GLOBAL", "PrintCount", path), QString());
    EXPECT_EQ(IniReadInteger("GLOBAL", "PrintCount", 1, path), 1);
}

TEST_F(IniFileTest, ValuesTheReaderWouldChangeAreWrittenQuoted) {
    // The reader trims and strips one pair of matching quotes; such values must still come back as written.
    for (const QString value :
         {QStringLiteral("\"Fusion\""), QStringLiteral("'a'"), QStringLiteral("  padded "),
          QStringLiteral("\""), QStringLiteral("plain"), QString()}) {
        IniWriteString("SKIN", "SkinName", value, path);
        EXPECT_EQ(IniReadString("SKIN", "SkinName", path), value);
    }
    EXPECT_TRUE(fileBytes().contains("SkinName=\n")) << "an empty value stays empty";
}

TEST_F(IniFileTest, FailedWriteIsAnErrorAndLeavesNoFile) {
    const QString unwritable = dir.filePath(QStringLiteral("no-such-folder/settings.ini"));
    EXPECT_THROW(IniWriteString("DB", "PathToDB", "/a.sl3", unwritable), std::runtime_error);
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace

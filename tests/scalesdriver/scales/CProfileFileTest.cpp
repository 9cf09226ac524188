/*
 * Checks CProfileFile against a temporary settings file with a comment, padded values, a duplicate
 * key, an orphan line and two sections whose names differ in case. Section and key names match
 * without regard to case, the first of two equal keys wins, and integers come from leading digits,
 * decimal or 0x hexadecimal. Absent sections, keys or files give the caller's default.
 */
#include "CProfileFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

class ProfileFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkstemp rewrites the trailing XXXXXX in place, so the name must be a writable array; the
        // descriptor is closed because the content is written by name.
        char path[] = "/tmp/profile-XXXXXX";
        int fd = ::mkstemp(path);
        ::close(fd);
        m_path = path;
        // The temporary ofstream closes at the end of the statement, so the file is complete
        // before any test opens it; the second section uses bare LF line ends.
        std::ofstream(m_path) << "; settings of the scales\r\n"
                                 "[Scales0]\r\n"
                                 "  fNum = 12  \r\n"
                                 "fType=0x14\r\n"
                                 "fTCPPort=-7\r\n"
                                 "fComBaudRate=9600baud\r\n"
                                 "fLeaveConnect=yes\r\n"
                                 "fHost=\"scale one\"\r\n"
                                 "fComPortName=\r\n"
                                 "fNum=99\r\n"
                                 "orphan line\r\n"
                                 "[SCALES1]\n"
                                 "FNUM=3\n";
    }
    void TearDown() override { std::remove(m_path.c_str()); }
    std::string m_path;
};

TEST_F(ProfileFileTest, ReadsValuesAsThePrivateProfileReaderDoes) {
    CProfileFile file(m_path);
    struct Case {
        const char* key;
        int def;
        int value;
    };
    // A key that is present but has no number reads as 0 rather than its default, as fLeaveConnect
    // with default 5 shows.
    const Case cases[] = {
        {"fNum", 0, 12},           // blanks around, first of two keys
        {"FNUM", 0, 12},           // names match without regard to case
        {"fType", 0, 20},          // hexadecimal
        {"fTCPPort", 0, -7},       // negative
        {"fComBaudRate", 0, 9600}, // digits before the text
        {"fLeaveConnect", 5, 0},   // present but no number
        {"fIsComPort", 1, 1},      // absent
    };
    for (const Case& c : cases)
        EXPECT_EQ(file.GetInt("SCALES0", c.key, c.def), c.value) << c.key;
    EXPECT_EQ(file.GetString("scales0", "fHost", "127.0.0.1"), "scale one");
    // An empty value is returned as empty, not replaced by the default.
    EXPECT_EQ(file.GetString("SCALES0", "fComPortName", "COM1"), "");
    EXPECT_EQ(file.GetString("SCALES0", "missing", "dflt"), "dflt");
    EXPECT_EQ(file.GetInt("SCALES1", "fNum", -12345), 3);
    EXPECT_EQ(file.GetInt("SCALES2", "fNum", -12345), -12345);
}

TEST(ProfileFile, MissingFileGivesDefaults) {
    CProfileFile file("/nonexistent/settings.ini");
    EXPECT_EQ(file.GetInt("SCALES0", "fNum", -12345), -12345);
    EXPECT_EQ(file.GetString("SCALES0", "fHost", "127.0.0.1"), "127.0.0.1");
}

} // namespace

/*
 * Tests GetStringFormatted, which doubles every single quote and reports the quoted length by the
 * two-call pattern: a null buffer asks only for the length, a second call copies into a buffer
 * with room for the terminator. It also checks that a too small buffer, null text or a null length
 * leave the buffer and len as they were, and that every call gives -2 when SQLite is missing. The
 * environment variable picks which group runs; the other skips.
 */
#include "Quotrix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

bool sqliteMissing() {
    const char* name = std::getenv("QUOTRIX_SQLITE_LIBRARY");
    // Only this exact name counts as missing; an unset variable means SQLite is there.
    return name && std::string(name) == "libno-such-sqlite.so";
}

struct QuoteCase {
    const char* name;
    const char* text;
    const char* quoted;
};

class Quoting : public testing::TestWithParam<QuoteCase> {
protected:
    void SetUp() override {
        if (sqliteMissing())
            GTEST_SKIP() << "run without SQLite";
    }
};

TEST_P(Quoting, LengthCallThenCopy) {
    const QuoteCase& c = GetParam();
    const int expected = static_cast<int>(std::string(c.quoted).size());
    // -7 can never be a length, so the check below proves the call wrote len even with no buffer.
    int len = -7;
    ASSERT_EQ(GetStringFormatted(c.text, nullptr, &len), expected);
    EXPECT_EQ(len, expected);

    // One byte for the terminator and one guard byte that must still be '#' afterwards.
    std::string buf(expected + 2, '#');
    // Room for the quoted text and its terminator; on return len holds the quoted length alone.
    len = expected + 1;
    ASSERT_EQ(GetStringFormatted(c.text, buf.data(), &len), expected);
    EXPECT_EQ(len, expected);
    EXPECT_EQ(std::string(buf.c_str()), c.quoted);
    EXPECT_EQ(buf[expected + 1], '#') << "wrote past n + 1 bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Quoting,
    testing::Values(QuoteCase{"plain", "Box 60x40", "Box 60x40"}, QuoteCase{"one_quote", "'", "''"},
                    QuoteCase{"empty", "", ""},
                    QuoteCase{"injection", "x'); DROP TABLE tblUsers;--", "x''); DROP TABLE tblUsers;--"},
                    // Windows-1251 bytes pass through untouched.
                    QuoteCase{"ansi_bytes", "\xCC\xE0\xF1\xEB\xEE'", "\xCC\xE0\xF1\xEB\xEE''"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuotingBuffer, TooSmallBufferIsLeftUntouched) {
    if (sqliteMissing())
        GTEST_SKIP();
    char buf[8] = "untouch";
    int len = 3; // one less than the quoted length of "a'b"
    // The refused copy still returns and stores the needed length, so the caller can retry with a
    // bigger buffer.
    EXPECT_EQ(GetStringFormatted("a'b", buf, &len), 4);
    EXPECT_EQ(len, 4);
    EXPECT_STREQ(buf, "untouch");
}

TEST(QuotingBuffer, NullTextIsMinusOneAndTouchesNothing) {
    if (sqliteMissing())
        GTEST_SKIP();
    char buf[4] = "abc";
    int len = 4;
    EXPECT_EQ(GetStringFormatted(nullptr, buf, &len), -1);
    // With null text, len is not touched, unlike a too small buffer.
    EXPECT_EQ(len, 4);
    EXPECT_STREQ(buf, "abc");
}

TEST(QuotingBuffer, NullLengthOnlyReturnsTheLength) {
    if (sqliteMissing())
        GTEST_SKIP();
    char buf[8] = "untouch";
    EXPECT_EQ(GetStringFormatted("a'b", nullptr, nullptr), 4);
    EXPECT_EQ(GetStringFormatted("a'b", buf, nullptr), 4);
    EXPECT_STREQ(buf, "untouch");
}

TEST(WithoutSqlite, EveryCallIsMinusTwo) {
    if (!sqliteMissing())
        GTEST_SKIP() << "run with SQLite";
    char buf[4] = "abc";
    int len = 4;
    // -2 comes before every other case, null text and empty text alike.
    EXPECT_EQ(GetStringFormatted("a'b", buf, &len), -2);
    EXPECT_EQ(GetStringFormatted(nullptr, buf, &len), -2);
    EXPECT_EQ(GetStringFormatted("", nullptr, &len), -2);
    EXPECT_EQ(len, 4);
    EXPECT_STREQ(buf, "abc");
}

} // namespace

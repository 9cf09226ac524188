#include "EventText.h"

#include <gtest/gtest.h>

namespace {

// Scales print in the Russian ANSI code page; the event sink must get UTF-8.
TEST(EventText, AnsiBytesBecomeUtf8) {
    EXPECT_EQ(AnsiToUtf8("  1.234"), "  1.234");
    EXPECT_EQ(AnsiToUtf8("\xC2\xE5\xF1 1"), "\u0412\u0435\u0441 1");
    EXPECT_EQ(AnsiToUtf8("\x98"), "?"); // the one byte the code page leaves undefined
}

} // namespace

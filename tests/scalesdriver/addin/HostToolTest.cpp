// The host tool's command language.
#include "DriverFixture.h"

#include <CHostCommands.h>
#include <CHostEventLog.h>

#include <gtest/gtest.h>

TEST(HostTool, ArgumentsAreNumbersOrTexts) {
    struct Case {
        const char* line;
        std::vector<std::string> described;
    };
    // Integers such as 9600 and -5 become numbers, while quoted digits, 99999999999, 1e3 and a
    // lone minus stay texts; escaped quotes end up inside the text, and a blank line gives no
    // tokens.
    const Case cases[] = {
        {"OpenPort COM1 9600 20", {"\"OpenPort\"", "\"COM1\"", "9600", "20"}},
        {"SetPrice \"007\" -5", {"\"SetPrice\"", "\"007\"", "-5"}},
        {"x 99999999999 1e3 - \"a \\\"b\\\" c\"",
         {"\"x\"", "\"99999999999\"", "\"1e3\"", "\"-\"", "\"a \"b\" c\""}},
        {"  \t ", {}},
    };
    for (const Case& c : cases) {
        std::vector<CHostCommands::Token> tokens;
        std::string error;
        ASSERT_TRUE(CHostCommands::Split(c.line, tokens, error)) << c.line;
        std::vector<std::string> described;
        for (const auto& token : tokens)
            described.push_back(CHostCommands::Argument(token).Describe());
        EXPECT_EQ(described, c.described) << c.line;
    }
    std::vector<CHostCommands::Token> tokens;
    std::string error;
    // A quote that is never closed makes Split fail.
    EXPECT_FALSE(CHostCommands::Split("GetWeight \"COM1", tokens, error));
}

TEST(HostTool, RunsCallsAndReadsPropertiesByEitherName) {
    HostedAddIn addIn;
    addIn.Create();
    ASSERT_EQ(addIn.host.Init(), S_OK);
    CHostCommands commands(addIn.host);
    bool quit = false;
    // Methods are found by their Russian or English name, and each call's reply echoes its
    // arguments and result.
    EXPECT_EQ(commands.Run("ОткрытьПорт EMU 9600 20", quit), "ОткрытьПорт(\"EMU\", 9600, 20) = 0\n");
    // A port name that was never opened gives 8, and every output is written back as 0.
    EXPECT_EQ(commands.Run("GetWeight nowhere", quit),
              "GetWeight(\"nowhere\") = 8  out[1]=0  out[2]=0  out[3]=0  out[4]=0\n");
    EXPECT_EQ(commands.Run("ЗакрытьПорт EMU", quit), "ЗакрытьПорт(\"EMU\") done\n");
    EXPECT_EQ(commands.Run("ПолучитьВерсию", quit), "ПолучитьВерсию = \"3.4.1 (03.04.2016)\"\n");
    EXPECT_EQ(commands.Run("КодТовара", quit), "КодТовара = 1234\n");
    // Too many arguments are refused before any call, while too few still make the call and show
    // the outputs as empty.
    EXPECT_EQ(commands.Run("PressT a b", quit), "error: PressT takes 1 parameter(s)\n");
    EXPECT_EQ(commands.Run("OpenPort", quit),
              "OpenPort() = 1  out[0]=(empty)  out[1]=(empty)  out[2]=(empty)\n");
    EXPECT_NE(commands.Run("help", quit).find("OpenEthernetPort / ОткрытьСетевоеСоединение (3 parameter(s)"),
              std::string::npos);
    EXPECT_FALSE(quit);
    // Only quit ends the tool; выход leaves the flag false.
    commands.Run("выход", quit);
    EXPECT_FALSE(quit);
    commands.Run("quit", quit);
    EXPECT_TRUE(quit);
}

// A scale that streams for a whole shift must not grow the tool without bound: the newest events stay,
// and every one is still counted and handed to the listener.
TEST(HostTool, EventLogKeepsOnlyTheNewestEvents) {
    // With room for 3 and five events added, events 1 and 2 are dropped.
    CHostEventLog log(3);
    int heard = 0;
    log.SetListener([&](const HostEvent&) { ++heard; });
    for (int i = 1; i <= 5; ++i)
        log.Add({"EventScales", "NewData", std::to_string(i)});
    std::vector<std::string> kept;
    // A timeout of 0 returns at once with what is kept: 5 are asked for and 3 come back.
    for (const HostEvent& event : log.WaitForEvents(5, std::chrono::milliseconds(0)))
        kept.push_back(event.data);
    EXPECT_EQ(kept, (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(log.Arrived(), 5u);
    EXPECT_EQ(heard, 5);
}

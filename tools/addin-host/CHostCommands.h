#pragma once

#include "CAddInHost.h"
#include "IHostTarget.h"

#include <memory>
#include <string>
#include <vector>

// The add-in host tool's command language, one line per command:
//   <method> [arg ...]   a method by English or Russian name ("ОткрытьПорт COM1 9600 20", "GetWeight COM1");
//                        an argument that is a whole number fitting 32 bits goes as VT_I4, any other as
//                        text; "quoted" arguments are always text (\" and \\ inside quotes)
//   <property>           reads a property ("Вес", "GetVersion")
//   wait <ms>            pauses, letting events arrive
//   help                 lists methods and properties
//   quit | exit          ends the session
class CHostCommands {
public:
    // Over the COM-style host.
    explicit CHostCommands(CAddInHost& host);
    // Over any host, the Native API one included.
    explicit CHostCommands(IHostTarget& target)
        : m_target(target) {}

    // The text to print for the line (several lines at most, each ended by a newline). Sets `quit` for
    // quit and exit.
    std::string Run(const std::string& line, bool& quit);

    struct Token {
        std::string text;
        bool quoted = false;
    };
    // False with a message for an unterminated quote.
    static bool Split(const std::string& line, std::vector<Token>& tokens, std::string& error);
    static CVariant Argument(const Token& token);
    static std::string HresultText(HRESULT hr);

private:
    std::unique_ptr<IHostTarget> m_owned;
    IHostTarget& m_target;
};

/*
 * Runs one line of a small command language against an add-in target. The line is split into
 * tokens: the first names a built-in command, a property or a method, and the rest become integer
 * or text arguments. The answer comes back as one printed line, or as empty text for commands that
 * print nothing.
 */
#include "CHostCommands.h"

#include "CComHostTarget.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

CHostCommands::CHostCommands(CAddInHost& host)
    : m_owned(std::make_unique<CComHostTarget>(host))
    , m_target(*m_owned) {}

bool CHostCommands::Split(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n') {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                token.text += line[i];
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
                token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

CVariant CHostCommands::Argument(const Token& token) {
    // Quoted tokens are always text, so a quoted 42 stays a string.
    if (!token.quoted && !token.text.empty()) {
        const char* begin = token.text.c_str();
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(begin, &end, 10);
        // Only digits and minus signs count as numbers: "+5" stays text. "12-3" fails because
        // strtoll stops at the second minus, "-" alone fails because nothing is parsed, and
        // 3000000000 fails because it exceeds int32.
        const bool digits = token.text.find_first_not_of("-0123456789") == std::string::npos;
        if (digits && *end == '\0' && errno == 0 && number >= INT32_MIN && number <= INT32_MAX)
            return CVariant::Int(static_cast<int32_t>(number));
    }
    return CVariant::Text(token.text);
}

std::string CHostCommands::HresultText(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return "S_OK";
    case S_FALSE:
        return "S_FALSE";
    case DISP_E_TYPEMISMATCH:
        return "DISP_E_TYPEMISMATCH";
    case DISP_E_BADVARTYPE:
        return "DISP_E_BADVARTYPE";
    case DISP_E_BADPARAMCOUNT:
        return "DISP_E_BADPARAMCOUNT";
    case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    default: {
        char buffer[16];
        // Other codes print as eight hex digits, so -1 becomes 0xFFFFFFFF.
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<uint32_t>(hr));
        return buffer;
    }
    }
}

std::string CHostCommands::Run(const std::string& line, bool& quit) {
    std::vector<Token> tokens;
    std::string error;
    if (!Split(line, tokens, error))
        return "error: " + error + "\n";
    if (tokens.empty())
        return {};
    const std::string& command = tokens[0].text;
    // Built-ins are recognised only unquoted, so a quoted "quit" is looked up as an add-in name.
    if (!tokens[0].quoted && (command == "quit" || command == "exit")) {
        quit = true;
        return {};
    }
    if (!tokens[0].quoted && (command == "help" || command == "?"))
        return m_target.Describe();
    if (!tokens[0].quoted && command == "wait") {
        // Without a count it waits 1000 ms; a negative or unreadable count waits 0.
        const long ms = tokens.size() > 1 ? std::strtol(tokens[1].text.c_str(), nullptr, 10) : 1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0L, ms)));
        return {};
    }

    std::vector<CVariant> args;
    for (size_t i = 1; i < tokens.size(); ++i)
        args.push_back(Argument(tokens[i]));
    // A bare name is read as a property first, and is called as a method only if the target has no
    // such property.
    if (args.empty()) {
        std::string value;
        std::string failure;
        if (m_target.ReadProperty(command, value, failure))
            return command + " = " + value + (failure.empty() ? "" : " [" + failure + "]") + "\n";
    }
    IHostTarget::CallReport report;
    if (!m_target.Call(command, args, report, error))
        return "error: " + error + "\n";

    // Prints the name with its arguments, then "= value" for a function or "done" for a procedure,
    // then any failure in brackets.
    std::string text = command + "(";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i > 0 ? ", " : "") + args[i].Describe();
    text += ")";
    text += report.function ? " = " + report.retVal : " done";
    if (!report.failure.empty())
        text += " [" + report.failure + "]";
    // The parameters the line did not give are the method's outputs.
    for (size_t i = args.size(); i < report.params.size(); ++i)
        text += "  out[" + std::to_string(i) + "]=" + report.params[i];
    return text + "\n";
}

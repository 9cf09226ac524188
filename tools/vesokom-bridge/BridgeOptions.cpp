/*
 * Parses the command line into BridgeOptions. "--help" and "--version" are flags, the six options
 * listed in kTakesValue each take the next argument, and anything else fails the whole parse.
 * "--listen" and "--poll-ms" are checked before they are stored, and the other values are stored
 * as given. IsLoopbackAddress accepts only a numeric address that parses and is loopback.
 */
#include "BridgeOptions.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// The whole text must be the number: "80x" fails because parsing stops before the x, and empty
// text fails as invalid.
bool ReadNumber(const std::string& text, long min, long max, long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

bool ParseListen(const std::string& text, BridgeOptions& options) {
    // The last colon splits host from port, so "[::1]:8765" gives host "[::1]" and port "8765". A
    // leading colon means an empty host and is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    // More than two characters, so "[]" is not stripped to an empty host; "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    boost::system::error_code ec;
    // Only numeric addresses parse, so a name such as "localhost" is refused.
    boost::asio::ip::make_address(host, ec);
    long port = 0;
    // Port 0 is in range and is stored as given; binding to it lets the system pick the port.
    if (ec || !ReadNumber(text.substr(colon + 1), 0, 65535, port))
        return false;
    options.address = host;
    options.port = static_cast<unsigned short>(port);
    return true;
}

} // namespace

bool ParseBridgeOptions(int argc, char** argv, BridgeOptions& options, std::string& error) {
    // Index 0 is the program's name. On failure, options may already hold values from earlier
    // arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        static const char* const kTakesValue[] = {"--listen",     "--settings",     "--driver",
                                                  "--token-file", "--allow-origin", "--poll-ms"};
        if (std::find(std::begin(kTakesValue), std::end(kTakesValue), arg) == std::end(kTakesValue)) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        // The value is consumed, so a value that looks like an option is not read as one.
        const std::string value = argv[++i];
        long number = 0;
        if (arg == "--listen") {
            if (!ParseListen(value, options)) {
                error = "--listen takes ADDR:PORT with a numeric address, not " + value;
                return false;
            }
        } else if (arg == "--settings") {
            options.settingsFile = value;
        } else if (arg == "--driver") {
            options.driverFile = value;
        } else if (arg == "--token-file") {
            options.tokenFile = value;
        } else if (arg == "--allow-origin") {
            // Each repeat of the option adds one more origin.
            options.allowedOrigins.push_back(value);
        } else { // --poll-ms
            if (!ReadNumber(value, 10, 60000, number)) {
                error = "--poll-ms takes 10 to 60000 milliseconds, not " + value;
                return false;
            }
            options.pollMs = static_cast<int>(number);
        }
    }
    return true;
}

bool IsLoopbackAddress(const std::string& address) {
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address(address, ec);
    return !ec && parsed.is_loopback();
}

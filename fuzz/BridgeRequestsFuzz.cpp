// vesokom-bridge's handling of a request from the network: the bytes are parsed as the bridge parses
// them (with its size limits) and handed to its routes. Whatever arrives, the answer is JSON (but for the
// page), and nothing reaches the scales without the token and a Host naming the bridge.
#include "BridgeApi.h"
#include "FuzzCheck.h"

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>

namespace http = boost::beast::http;

namespace {

constexpr const char* kToken = "0123456789abcdef";

BridgeApi& Api() {
    static BridgeApi api = [] {
        BridgeApi::Config config;
        config.listenAddress = "127.0.0.1";
        config.token = kToken;
        config.allowedOrigins = {"https://pos.example"};
        config.driverVersion = "test";
        config.scales = {{1, 2, "/dev/ttyS0"}, {3, 15, "/dev/ttyS1"}, {20, 20, "127.0.0.1:20108"}};
        return BridgeApi(config);
    }();
    static bool ported = (api.SetListenPort(8765), true);
    (void)ported;
    return api;
}

bool HostNamesTheBridge(const BridgeApi::Request& request) {
    const std::string host(request[http::field::host]);
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"})
        for (const std::string& allowed : {std::string(name), std::string(name) + ":8765"})
            if (host.size() == allowed.size() &&
                std::equal(host.begin(), host.end(), allowed.begin(),
                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
                return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(8 * 1024);
    parser.body_limit(64 * 1024);
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    if (ec || !parser.is_done())
        return 0;
    const BridgeApi::Request request = parser.release();
    const BridgeApi::Outcome outcome = Api().Handle(request);
    const bool reachesScales = static_cast<bool>(outcome.later) || outcome.stream.has_value();
    FUZZ_CHECK(reachesScales != outcome.now.has_value());
    if (outcome.now) {
        const std::string& body = outcome.now->body();
        const bool page = outcome.now->result() == http::status::ok && request.target() == "/";
        FUZZ_CHECK(page || body.empty() || !nlohmann::json::parse(body, nullptr, false).is_discarded());
    }
    if (reachesScales) {
        FUZZ_CHECK(HostNamesTheBridge(request));
        const std::string presented = std::string(request[http::field::authorization]) +
                                      std::string(request[http::field::sec_websocket_protocol]);
        FUZZ_CHECK(presented.find(kToken) != std::string::npos);
    }
    return 0;
}

// vesokom-bridge: the scales of the driver's settings file for web applications, over HTTP on a local
// port. Run with --help for the options.
#include "BridgeApi.h"
#include "BridgeOptions.h"
#include "BridgeScales.h"
#include "BridgeServer.h"
#include "BridgeStreams.h"
#include "DriverLibrary.h"
#include "ProgramVersion.h"

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#ifndef VESOKOM_BRIDGE_DRIVER
#define VESOKOM_BRIDGE_DRIVER "libVesokom.so"
#endif

namespace {

void Help() {
    std::cout << kBridgeUsage
              << "\n"
                 "  --listen ADDR:PORT    where to listen (default 127.0.0.1:8765; port 0 takes a free one)\n"
                 "  --settings FILE       the driver's settings file (default: the driver's own lookup)\n"
                 "  --token-file FILE     clients must send the token in this file (Authorization: Bearer,\n"
                 "                        or a WebSocket subprotocol); needed for a non-loopback address\n"
                 "  --allow-origin ORIGIN web pages of this origin may call the bridge (repeatable)\n"
                 "  --poll-ms N           how often a listened-to polled scale is weighed (default 100)\n"
                 "  --driver FILE         the driver library (default " VESOKOM_BRIDGE_DRIVER ")\n";
}

// The token is the file's first line; a token file anyone may read guards nothing.
bool ReadToken(const std::string& path, std::string& token, std::string& error) {
    std::ifstream in(path);
    if (!in || !std::getline(in, token)) {
        error = "cannot read the token file " + path;
        return false;
    }
    while (!token.empty() && (token.back() == '\r' || token.back() == ' '))
        token.pop_back();
    if (token.size() < 16) {
        error = "the token in " + path + " is shorter than 16 characters";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    BridgeOptions options;
    std::string error;
    if (!ParseBridgeOptions(argc, argv, options, error)) {
        std::cerr << "vesokom-bridge: " << error << "\n" << kBridgeUsage;
        return 2;
    }
    if (options.help) {
        Help();
        return 0;
    }
    if (options.version) {
        printProgramVersion("vesokom-bridge");
        return 0;
    }
    if (!IsLoopbackAddress(options.address) && options.tokenFile.empty()) {
        std::cerr << "vesokom-bridge: listening on " << options.address
                  << " lets other machines read the scales; give --token-file\n";
        return 2;
    }
    BridgeApi::Config config;
    if (!options.tokenFile.empty() && !ReadToken(options.tokenFile, config.token, error)) {
        std::cerr << "vesokom-bridge: " << error << "\n";
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    DriverLibrary driver;
    if (!driver.Open(options.driverFile.empty() ? VESOKOM_BRIDGE_DRIVER : options.driverFile,
                     options.settingsFile, error)) {
        std::cerr << "vesokom-bridge: " << error << "\n";
        return 1;
    }
    config.listenAddress = options.address;
    config.allowedOrigins = options.allowedOrigins;
    config.driverVersion = driver.Version();
    config.scales = ReadBridgeScales(BridgeSettingsPath(options.settingsFile, driver.LibraryFolder()));

    boost::asio::io_context io;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(options.address, ec);
    BridgeApi api(config);
    BridgeStreams streams(io, driver, api, std::chrono::milliseconds(options.pollMs));
    BridgeServer server(io, api, driver, streams, BridgeServer::Limits{});
    if (!server.Listen({address, options.port}, error)) {
        std::cerr << "vesokom-bridge: " << error << "\n";
        return 1;
    }
    // With port 0 the port is known only once bound, and the Host check must name it.
    api.SetListenPort(server.Port());
    std::cout << "listening on " << options.address << ":" << server.Port() << "\n" << std::flush;
    // Readings the reader-thread scales send by themselves: kept at once, their listeners told on the
    // network thread. Set only now, so nothing they reach can be gone while the driver still calls.
    driver.SetEventHandler(
        [&api, &streams, &io](int num, const std::string& message, const std::string& data) {
            api.EventArrived(num, message, data, std::chrono::system_clock::now());
            boost::asio::post(io, [&streams, num] { streams.EventArrived(num); });
        });
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
    io.run();
    driver.Stop();
    return 0;
}

#pragma once

#include <string>
#include <vector>

// The command line of vesokom-bridge.
struct BridgeOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8765;
    std::string settingsFile; // empty: the driver's own lookup
    std::string driverFile;   // empty: the installed driver
    std::string tokenFile;
    std::vector<std::string> allowedOrigins;
    int pollMs = 100;
    bool help = false;
    bool version = false;
};

inline constexpr const char* kBridgeUsage =
    "usage: vesokom-bridge [--listen ADDR:PORT] [--settings FILE] [--token-file FILE]\n"
    "                      [--allow-origin ORIGIN]... [--poll-ms N] [--driver FILE] [--help] [--version]\n";

// False with a one-line reason for anything it cannot take whole (an unknown option, a missing value,
// a port or poll interval out of range).
bool ParseBridgeOptions(int argc, char** argv, BridgeOptions& options, std::string& error);

// Loopback is the only place the bridge listens without a token: 127.0.0.0/8 and ::1.
bool IsLoopbackAddress(const std::string& address);

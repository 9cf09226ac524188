// scale-sim: a simulated scale for trying the driver without hardware.
//   scale-sim --type N [--pty | --tcp PORT] [--baud RATE] [--weight KG] [--price P] [--cost C]
//             [--unstable] [--fault silent|garbage|shifted|broken-check|error-status]
// Prints the pseudo-terminal's path, or "127.0.0.1 PORT", then serves until interrupted.
#include "SimEndpoint.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

namespace {

int Usage() {
    std::cerr << "usage: scale-sim --type N [--pty | --tcp PORT] [--baud RATE] [--weight KG] [--price P]\n"
                 "                 [--cost C] [--unstable] [--fault "
                 "silent|garbage|shifted|broken-check|error-status]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int type = -1;
    int tcpPort = -1;
    int baud = 9600;
    SimReading reading;
    reading.weight = 1.234;
    SimFault fault = SimFault::None;
    const std::map<std::string, SimFault> faults = {{"silent", SimFault::Silent},
                                                    {"garbage", SimFault::Garbage},
                                                    {"shifted", SimFault::Shifted},
                                                    {"broken-check", SimFault::BrokenCheck},
                                                    {"error-status", SimFault::ErrorStatus}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            return i + 1 < argc ? argv[++i] : nullptr;
        };
        const char* v = nullptr;
        if (arg == "--pty") {
            tcpPort = -1;
        } else if (arg == "--unstable") {
            reading.stable = false;
        } else if ((v = value()) == nullptr) {
            return Usage();
        } else if (arg == "--type") {
            type = std::atoi(v);
        } else if (arg == "--tcp") {
            tcpPort = std::atoi(v);
        } else if (arg == "--baud") {
            baud = std::atoi(v);
        } else if (arg == "--weight") {
            reading.weight = std::strtod(v, nullptr);
        } else if (arg == "--price") {
            reading.price = std::strtod(v, nullptr);
        } else if (arg == "--cost") {
            reading.cost = std::strtod(v, nullptr);
        } else if (arg == "--fault" && faults.count(v)) {
            fault = faults.at(v);
        } else {
            return Usage();
        }
    }
    auto protocol = makeSimProtocol(type);
    if (!protocol) {
        std::cerr << "scale-sim: no simulator for scale type " << type << "\n";
        return 1;
    }
    protocol->SetReading(reading);
    protocol->SetFault(fault);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before the endpoint's thread starts

    try {
        auto sim = tcpPort >= 0 ? SimEndpoint::ListenTcp(std::move(protocol), baud, tcpPort)
                                : SimEndpoint::OpenPty(std::move(protocol), baud);
        if (tcpPort >= 0)
            std::cout << sim->Host() << " " << sim->Port() << std::endl;
        else
            std::cout << sim->SlavePath() << std::endl;
        int signal = 0;
        sigwait(&signals, &signal);
    } catch (const std::exception& e) {
        std::cerr << "scale-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

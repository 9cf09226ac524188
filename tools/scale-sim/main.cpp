// scale-sim: a simulated scale for trying the driver and the packing workstation without hardware.
// Run with --help for the options and the commands it takes while it runs.
#include "ProgramVersion.h"
#include "SimControl.h"
#include "SimEndpoint.h"
#include "WorkstationSimProtocols.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char* kUsage =
    "usage: scale-sim (--type N | --protocol NAME) [--pty [--link PATH] | --tcp PORT] [--baud RATE]\n"
    "                 [--weight KG] [--price P] [--code N] [--cost C] [--unstable] [--rate FRAMES]\n"
    "                 [--fault silent|garbage|shifted|broken-check|error-status] [--script FILE]\n";

// Exit status 2 marks wrong arguments, apart from the 1 of later failures.
int Usage() {
    std::cerr << kUsage;
    return 2;
}

void Help() {
    std::cout << kUsage
              << "\n"
                 "  --type N         a scale type of the driver (0-19)\n"
                 "  --protocol NAME  a wire protocol of the packing workstation, by its scale type list:\n"
                 "                   bta60 bh-ci a12e tbe cas-lp16 cas-lp15 r320 (baud and parity follow)\n"
                 "  --pty            serve on a pseudo-terminal (the default); its path is printed first\n"
                 "  --link PATH      also make PATH a symbolic link to that pseudo-terminal, so a program\n"
                 "                   keeps one port name across restarts of the simulator\n"
                 "  --tcp PORT       serve on 127.0.0.1:PORT instead (0 takes a free port)\n"
                 "  --weight KG      starting weight (default 1.234)\n"
                 "  --code N         starting number in the price field\n"
                 "  --rate FRAMES    streaming types: send this many frames a second\n"
                 "  --script FILE    run the commands of FILE (timed with sleep) after start\n"
                 "  --version        show the package version and end\n"
                 "\n"
              << SimControl::Help()
              << "\nThe commands are read from the standard input while it is open; the simulator ends on\n"
                 "\"quit\", SIGINT or SIGTERM (an ended standard input does not end it).\n";
}

} // namespace

int main(int argc, char** argv) {
    // type and tcpPort stay -1 (no type, serve on a pseudo-terminal) unless given; baud and
    // framesPerSecond at 0 mean not given.
    int type = -1;
    std::string protocolName;
    std::string linkPath;
    std::string scriptPath;
    int tcpPort = -1;
    int baud = 0;
    double framesPerSecond = 0;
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
        // Takes the option's value by moving i past it; at the last argument it gives null.
        auto value = [&]() -> const char* {
            return i + 1 < argc ? argv[++i] : nullptr;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            Help();
            return 0;
        } else if (arg == "--version") {
            printProgramVersion("scale-sim");
            return 0;
        } else if (arg == "--pty") {
            tcpPort = -1;
        } else if (arg == "--unstable") {
            reading.stable = false;
        } else if ((v = value()) == nullptr) {
            return Usage();
        } else if (arg == "--type") {
            type = std::atoi(v);
        } else if (arg == "--protocol") {
            protocolName = v;
        } else if (arg == "--link") {
            linkPath = v;
        } else if (arg == "--script") {
            scriptPath = v;
        } else if (arg == "--tcp") {
            tcpPort = std::atoi(v);
        } else if (arg == "--baud") {
            baud = std::atoi(v);
        } else if (arg == "--weight") {
            // strtod and atoi report no bad text, so "--weight abc" starts at 0.
            reading.weight = std::strtod(v, nullptr);
        } else if (arg == "--price") {
            reading.price = std::strtod(v, nullptr);
        } else if (arg == "--code") {
            // The code is read as hundredths of the price: --code 12345 sets the price to 123.45.
            reading.price = std::strtol(v, nullptr, 10) / 100.0;
        } else if (arg == "--rate" && std::strtod(v, nullptr) > 0) {
            framesPerSecond = std::strtod(v, nullptr);
        } else if (arg == "--cost") {
            reading.cost = std::strtod(v, nullptr);
        } else if (arg == "--fault" && faults.count(v)) {
            fault = faults.at(v);
        } else {
            return Usage();
        }
    }
    std::unique_ptr<SimProtocol> protocol;
    int bitsPerChar = 10;
    // A protocol name takes precedence over --type. --baud overrides only the protocol's baud
    // rate, and bits per character always come from its table.
    if (!protocolName.empty()) {
        protocol = makeWorkstationSimProtocol(protocolName);
        if (!protocol) {
            std::cerr << "scale-sim: no workstation protocol \"" << protocolName << "\"\n";
            return 1;
        }
        if (baud == 0)
            baud = workstationProtocolBaud(protocolName);
        bitsPerChar = workstationProtocolBitsPerChar(protocolName);
    } else {
        // Without --protocol the driver type is used, which is -1 when --type was not given.
        protocol = makeSimProtocol(type);
        if (!protocol) {
            std::cerr << "scale-sim: no simulator for scale type " << type << "\n";
            return 1;
        }
    }
    // The starting reading and fault are set before the protocol is moved into the endpoint.
    protocol->SetReading(reading);
    protocol->SetFault(fault);
    std::ifstream script;
    if (!scriptPath.empty()) {
        script.open(scriptPath);
        if (!script) {
            std::cerr << "scale-sim: cannot read the script " << scriptPath << "\n";
            return 1;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // New threads inherit this mask, so SIGINT and SIGTERM stay pending for the sigwait below
    // instead of ending the process or reaching a control thread.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before any thread starts

    try {
        // 9600 baud is used when neither --baud nor a workstation protocol gave one.
        auto sim = tcpPort >= 0 ? SimEndpoint::ListenTcp(std::move(protocol), baud > 0 ? baud : 9600, tcpPort)
                                : SimEndpoint::OpenPty(std::move(protocol), baud > 0 ? baud : 9600);
        sim->SetBitsPerChar(bitsPerChar);
        // Milliseconds between frames, truncated: 20 frames a second gives 50, and 3 gives 333.
        if (framesPerSecond > 0)
            sim->SetStreamPeriodMs(static_cast<int>(1000.0 / framesPerSecond));
        if (tcpPort >= 0) {
            // A TCP endpoint prints its host and port as the first line of output, and a pty
            // prints its slave path; callers read this line to connect.
            std::cout << sim->Host() << " " << sim->Port() << std::endl;
        } else {
            // Whatever is at PATH is removed first, so symlink does not fail because a link from
            // an earlier run is still there.
            if (!linkPath.empty()) {
                ::unlink(linkPath.c_str());
                if (::symlink(sim->SlavePath().c_str(), linkPath.c_str()) != 0) {
                    std::cerr << "scale-sim: cannot make the link " << linkPath << ": "
                              << std::strerror(errno) << "\n";
                    return 1;
                }
            }
            std::cout << sim->SlavePath() << std::endl;
        }

        // Both command readers and the price reporter below share this one control.
        SimControl control(*sim, std::cout);
        // Ends the wait below as a signal would.
        const auto quit = [] {
            ::kill(::getpid(), SIGTERM);
        };
        std::thread([&control, quit] {
            // A false result from reading the standard input ends the simulator; a true one, as at
            // its end, leaves it running.
            if (!control.RunAll(std::cin))
                quit();
        }).detach();
        if (script.is_open())
            std::thread([&control, &script, quit] {
                if (!control.RunAll(script))
                    quit();
            }).detach();
        std::thread([&control] {
            // Polls every 50 ms for price writes to report.
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                control.ReportPriceWrites();
            }
        }).detach();

        int signal = 0;
        // Blocks until SIGINT or SIGTERM arrives, from outside or from quit.
        sigwait(&signals, &signal);
        if (!linkPath.empty())
            ::unlink(linkPath.c_str());
        // _Exit flushes no stream buffers, so the output is flushed here first.
        std::cout.flush();
        // The control threads may be blocked on input; the process ends without waiting for them.
        std::_Exit(0);
    } catch (const std::exception& e) {
        // An exception from setting up the endpoint ends the program with status 1.
        std::cerr << "scale-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

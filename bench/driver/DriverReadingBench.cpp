// Time per reading of gw1, the plain export a program weighs with, against simulated scales on
// pseudo-terminals that answer at once with bytes paced at the baud rate. Prints the median beside the time
// the request and the answer take on a real line at that rate, plus the pauses the protocol itself demands.
//
// The library is copied into a fresh folder so that it reads the settings file written there, leaving the
// build's own folder alone.
#include "SimEndpoint.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vr1 = int (*)();
using Gw1 = int (*)(int, double*, double*, double*, int*);

// One row of the table; type goes to makeSimProtocol and to fType, and the other two fields feed
// the expected time.
struct BenchType {
    int type;
    int bitsPerChar; // start, data, parity and stop bits of the type's line
    int pausesMs;    // pauses the protocol makes within one reading
};

// Type 11 is text, the others binary.
const BenchType kTypes[] = {{0, 11, 0},  {1, 10, 0},    {4, 10, 0},    {10, 11, 0},
                            {11, 10, 0}, {13, 10, 150}, {14, 10, 150}, {17, 12, 0}};

// number is the scale's fNum in the settings and the first argument of gw1.
struct Scale {
    BenchType kind;
    int leaveConnect;
    int number;
    std::unique_ptr<SimEndpoint> sim;
};

// Takes a copy so sorting leaves the caller's list alone. An even count averages the two middle
// values, e.g. {1,2,3,4} gives 2.5. It is called only with readings > 0 values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The folder the library copy and its settings live in, removed on every way out.
struct TemporaryFolder {
    std::filesystem::path path;
    ~TemporaryFolder() {
        // Errors are ignored so the cleanup cannot throw; an empty path is left alone.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

int usage() {
    std::fprintf(stderr, "usage: bench_driver [--baud RATE] [--readings N]\n");
    // Exit status 2 marks bad arguments, apart from 1 for setup or reading failures.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int baud = 9600;
    int readings = 40;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a trailing option without one, such as a lone --baud, is
        // rejected.
        if (i + 1 >= argc)
            return usage();
        if (arg == "--baud")
            baud = std::atoi(argv[++i]);
        else if (arg == "--readings")
            readings = std::atoi(argv[++i]);
        else
            return usage();
    }
    // atoi gives 0 for text that is no number, which this check rejects.
    if (baud <= 0 || readings <= 0)
        return usage();

    // The same reading goes to every simulator and to the fresh protocol that sizes each answer
    // below.
    const SimReading reading{1.234, 12.5, 15.43, true};
    std::vector<Scale> scales;
    for (const BenchType& kind : kTypes) {
        // Each type runs twice, opened per call and kept open, so scales holds at most 16 entries.
        for (int leaveConnect : {0, 1}) {
            auto protocol = makeSimProtocol(kind.type);
            if (!protocol) {
                std::fprintf(stderr, "no simulator for type %d, left out\n", kind.type);
                continue;
            }
            auto sim = SimEndpoint::OpenPty(std::move(protocol), baud);
            sim->SetBitsPerChar(kind.bitsPerChar);
            sim->SetReading(reading);
            // Numbering from scales.size() keeps fNum gapless (1, 2, 3, …) even when a type is
            // left out.
            scales.push_back({kind, leaveConnect, static_cast<int>(scales.size()) + 1, std::move(sim)});
        }
    }

    namespace fs = std::filesystem;
    std::string folderTemplate = (fs::temp_directory_path() / "bench-driver-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, hence the mutable data() of the string.
    if (!::mkdtemp(folderTemplate.data())) {
        std::perror("bench_driver: no temporary folder");
        return 1;
    }
    // From here every return removes the folder and its contents.
    const TemporaryFolder temporary{folderTemplate};
    const fs::path& folder = temporary.path;
    const fs::path library = folder / "libVesokom.so";
    std::error_code copyError;
    if (!fs::copy_file(VESOKOM_LIBRARY, library, copyError)) {
        std::fprintf(stderr, "bench_driver: %s: %s\n", VESOKOM_LIBRARY, copyError.message().c_str());
        return 1;
    }
    {
        // The inner scope closes the stream so the file is complete before the library is loaded.
        // Sections count from 0 while fNum counts from 1.
        std::ofstream ini(folder / "settings.ini");
        for (std::size_t i = 0; i < scales.size(); ++i) {
            ini << "[SCALES" << i << "]\n"
                << "fNum=" << scales[i].number << "\n"
                << "fType=" << scales[i].kind.type << "\n"
                << "fIsComPort=1\n"
                << "fComPortName=" << scales[i].sim->SlavePath() << "\n"
                << "fComBaudRate=" << baud << "\n"
                << "fLeaveConnect=" << scales[i].leaveConnect << "\n";
        }
    }

    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than on a
    // later call.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "bench_driver: %s\n", ::dlerror());
        return 1;
    }
    auto vr1 = reinterpret_cast<Vr1>(::dlsym(handle, "vr1"));
    auto gw1 = reinterpret_cast<Gw1>(::dlsym(handle, "gw1"));
    if (!vr1 || !gw1) {
        std::fprintf(stderr, "bench_driver: the library lacks vr1 or gw1\n");
        return 1;
    }
    // Called once before any gw1; its result is not used.
    vr1();

    std::printf("gw1 against simulated scales on pseudo-terminals, %d baud, median of %d readings\n", baud,
                readings);
    std::printf(
        "wire: request and answer at the line's bits per character; a pseudo-terminal delivers the\n"
        "request at once, so 'past answer' is the time beyond the answer's own wire time and the pauses\n\n");
    std::printf("%-4s  %-13s  %7s  %6s  %7s  %6s  %7s  %11s  %s\n", "type", "link", "request", "answer",
                "wire ms", "pauses", "median", "past answer", "median <= wire + pauses + 5 ms");
    int failures = 0;
    for (Scale& scale : scales) {
        double weight = 0, price = 0, cost = 0;
        int stable = 0;
        // Two untimed readings first, keeping the first exchanges out of the median; their results
        // are not checked.
        for (int i = 0; i < 2; ++i)
            gw1(scale.number, &weight, &price, &cost, &stable);
        // Clearing makes Received hold just the request of the next call.
        scale.sim->ClearReceived();
        const int first = gw1(scale.number, &weight, &price, &cost, &stable);
        const auto request = scale.sim->Received();
        // The answer's length comes from replaying the captured request to a fresh protocol that
        // holds the same reading.
        auto protocol = makeSimProtocol(scale.kind.type);
        protocol->SetReading(reading);
        const std::size_t answer = protocol->OnRequest(request).size();

        std::vector<double> times;
        // The capturing call counts toward failures as well as the timed ones.
        int failed = first != 0;
        for (int i = 0; i < readings; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const int result = gw1(scale.number, &weight, &price, &cost, &stable);
            const auto end = std::chrono::steady_clock::now();
            failed += result != 0;
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        failures += failed;
        // For example, 8 request and 10 answer bytes at 10 bits per character and 9600 baud give
        // 1000 × 18 × 10 / 9600 = 18.75 ms.
        const double wire = 1000.0 * double(request.size() + answer) * scale.kind.bitsPerChar / baud;
        const double mid = median(times);
        // Only the answer's wire time and the pauses are subtracted, since a pseudo-terminal
        // delivers the request at once.
        const double answerWire = 1000.0 * double(answer) * scale.kind.bitsPerChar / baud;
        const bool met = mid <= wire + scale.kind.pausesMs + 5.0;
        std::printf("%-4d  %-13s  %7zu  %6zu  %7.2f  %6d  %7.2f  %11.2f  %s%s\n", scale.kind.type,
                    scale.leaveConnect ? "kept open" : "open per call", request.size(), answer, wire,
                    scale.kind.pausesMs, mid, mid - answerWire - scale.kind.pausesMs, met ? "yes" : "NO",
                    failed ? "  (some readings failed)" : "");
    }

    ::dlclose(handle);
    // Only failed readings make the exit status 1; a median over its bound just prints NO.
    return failures == 0 ? 0 : 1;
}

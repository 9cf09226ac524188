// The plain C exports and their library-wide scale list.
#include "DriverFixture.h"
#include "ProgramVersion.h"
#include "SimEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

struct Exports {
    // Each export is looked up by name once per test, in the library copy the host loaded.
    explicit Exports(const HostedAddIn& addIn)
        : version(addIn.Export<PFN_GetVersionScalesDLL>("GetVersionScalesDLL"))
        , vr1(addIn.Export<PFN_vr1>("vr1"))
        , gw1(addIn.Export<PFN_gw1>("gw1"))
        , pp1(addIn.Export<PFN_pp1>("pp1"))
        , pt1(addIn.Export<PFN_pt1>("pt1"))
        , pz1(addIn.Export<PFN_pz1>("pz1")) {}
    PFN_GetVersionScalesDLL version;
    PFN_vr1 vr1;
    PFN_gw1 gw1;
    PFN_pp1 pp1;
    PFN_pt1 pt1;
    PFN_pz1 pz1;
};

// Only the library is loaded and no add-in object is created, since the plain exports need none;
// EXPECT is used because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<HostedAddIn> Loaded(const std::string& settings = {}) {
    auto addIn = std::make_unique<HostedAddIn>();
    // Settings are written before the load, so they are on disk before any export reads them.
    if (!settings.empty())
        addIn->driver.WriteSettings(settings);
    std::string error;
    EXPECT_TRUE(addIn->host.LoadLibrary(addIn->driver.LibraryPath(), CLSID_Vesokom, error)) << error;
    return addIn;
}

} // namespace

TEST(PlainExports, VersionTextNeedsRoomForItAndItsZero) {
    auto addIn = Loaded();
    Exports x(*addIn);
    EXPECT_EQ(x.version(nullptr, 64), 1);
    struct Case {
        int32_t size;
        int32_t result;
    };
    // The text is 18 characters, so 19 bytes are needed with its zero: 19 and 64 are accepted,
    // while 18, 0 and -1 are refused.
    for (const Case c : {Case{64, 0}, Case{19, 0}, Case{18, 1}, Case{0, 1}, Case{-1, 1}}) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(x.version(buffer, c.size), c.result) << c.size;
        if (c.result == 0)
            EXPECT_STREQ(buffer, "3.4.1 (03.04.2016)");
        else
            EXPECT_EQ(buffer[0], '#') << "a refused buffer is left as it was";
        // Index 19 is the byte right after the terminating zero at index 18.
        EXPECT_EQ(buffer[19], '#') << "nothing is written past the text";
    }
    // Beside the fixed text, the package's version, under the same rules.
    auto package = addIn->Export<PFN_GetPackageVersionScalesDLL>("GetPackageVersionScalesDLL");
    ASSERT_NE(package, nullptr);
    // One byte beyond the length is needed for the terminating zero; one less is refused and
    // leaves the buffer untouched.
    const int32_t needed = static_cast<int32_t>(std::strlen(packageVersion())) + 1;
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(package(nullptr, 64), 1);
    EXPECT_EQ(package(buffer, needed - 1), 1);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(package(buffer, needed), 0);
    EXPECT_STREQ(buffer, packageVersion());
    EXPECT_EQ(buffer[needed], '#');
}

TEST(PlainExports, UnknownNumbersAndNegativePrices) {
    auto addIn = Loaded("[SCALES0]\nfNum=3\nfType=20\nfComPortName=EMU\n");
    Exports x(*addIn);
    double weight = -1, price = -1, cost = -1;
    int32_t stable = 77;
    // Before any vr1 the list is empty.
    EXPECT_EQ(x.gw1(3, &weight, &price, &cost, &stable), 8);
    EXPECT_EQ(weight, 0.0);
    EXPECT_EQ(price, 0.0);
    EXPECT_EQ(cost, 0.0);
    EXPECT_EQ(stable, 77) << "stability is written only by a scale that reports it";
    // A negative price gives 4 even before the list exists, so the price is checked before the
    // number is looked up.
    EXPECT_EQ(x.pp1(3, -5), 4);
    EXPECT_EQ(x.pt1(3), 8);
    EXPECT_EQ(x.pz1(3), 8);

    EXPECT_EQ(x.vr1(), 0);
    EXPECT_EQ(x.pp1(3, -5), 4);
    // Number 4 is in no section, so it is unknown even after loading.
    EXPECT_EQ(x.pp1(4, 100), 8);
    stable = 77;
    weight = -1;
    EXPECT_EQ(x.gw1(7, &weight, &price, &cost, &stable), 8);
    EXPECT_EQ(weight, 0.0);
    EXPECT_EQ(stable, 77);
    // The most negative 32-bit number is simply another unknown number.
    EXPECT_EQ(x.gw1(INT32_MIN, &weight, &price, &cost, &stable), 8);
    // Once loaded, number 3 is found and tare succeeds.
    EXPECT_EQ(x.pt1(3), 0);
    // Null outputs are skipped rather than written through.
    const int code = x.gw1(3, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(code == 0 || code == 3) << code;
}

TEST(PlainExports, LoadingSettingsThatGiveNoScaleSaysSo) {
    // The key is fNumber, not fNum, so the section gives no scale and loading returns 8.
    auto addIn = Loaded("[SCALES0]\nfNumber=3\nfType=20\n");
    Exports x(*addIn);
    EXPECT_EQ(x.vr1(), 8);
}

TEST(PlainExports, EmulatorScaleFromTheSettingsFile) {
    // The second section is a network scale with a negative number and the host emulated.
    auto addIn = Loaded("[SCALES0]\nfNum=7\nfType=20\nfComPortName=EMU\n"
                        "[SCALES1]\nfNum=-3\nfType=20\nfIsComPort=0\nfHost=emulated\n");
    Exports x(*addIn);
    EXPECT_EQ(x.vr1(), 0);
    EXPECT_EQ(x.vr1(), 0) << "loading again replaces the list";
    // A price of 15000 reads back as 150.0, one hundredth of it.
    EXPECT_EQ(x.pp1(7, 15000), 0);
    int answered = 0;
    // Over 100 readings each call may give 0 or 3, but more than half must give 0.
    for (int i = 0; i < 100; ++i) {
        double weight = -1, price = -1, cost = -1;
        int32_t stable = -1;
        const int code = x.gw1(7, &weight, &price, &cost, &stable);
        ASSERT_TRUE(code == 0 || code == 3) << code;
        answered += code == 0;
        EXPECT_DOUBLE_EQ(price, 150.0);
        EXPECT_TRUE(weight >= 0.08 && weight < 105.0) << weight;
        EXPECT_TRUE(stable == 0 || stable == 1);
    }
    EXPECT_GT(answered, 50);
    double weight = 0;
    int32_t stable = 0;
    const int negative = x.gw1(-3, &weight, nullptr, nullptr, &stable);
    EXPECT_TRUE(negative == 0 || negative == 3) << "negative numbers are found by their text";
}

TEST(PlainExports, UnloadingClosesTheLibraryWideScales) {
    LoopbackFrameServer server("  1.234\r 150.00\r 185.10\r\n");
    auto addIn = Loaded("[SCALES0]\nfNum=1\nfType=15\nfIsComPort=0\nfHost=127.0.0.1\nfTCPPort=" +
                        std::to_string(server.Port()) + "\n");
    Exports x(*addIn);
    EXPECT_EQ(x.vr1(), 0);
    // Weighing by call gives 5 for this type.
    EXPECT_EQ(x.gw1(1, nullptr, nullptr, nullptr, nullptr), 5) << "type 15 reads only by event";
    // The server keeps only the newest connection, so the one still open is the last of at least
    // two.
    ASSERT_TRUE(server.WaitForClient(2, 3000)) << "the reader holds its own connection";
    addIn->host.Close(); // unloads the copy: its reader must be stopped and its link closed
    // Only unloading has happened since, so the client's close comes from it.
    EXPECT_TRUE(server.WaitForNoClient(3000));
}

TEST(PlainExports, SeveralThreadsOnOneListWhileItIsReloaded) {
    // Host programs call the exports from worker threads: several on one scale number, others on
    // another number, while one thread reloads the list under them.
    auto addIn = Loaded("[SCALES0]\nfNum=1\nfType=20\nfComPortName=EMU\n"
                        "[SCALES1]\nfNum=2\nfType=20\nfComPortName=EMU2\n");
    Exports x(*addIn);
    ASSERT_EQ(x.vr1(), 0);
    std::atomic<int> unexpected{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // Numbers alternate by thread index, 1, 2, 1, 2, 1, 2, so three threads share each scale.
        threads.emplace_back([&, number = 1 + t % 2] {
            for (int i = 0; i < 300; ++i) {
                double weight = 0;
                int32_t stable = 0;
                const int weighed = x.gw1(number, &weight, nullptr, nullptr, &stable);
                const int priced = x.pp1(number, 100 + i);
                const int tared = x.pt1(number);
                // 8 while a reload has the list empty for a moment is fine; anything else is not.
                for (const int code : {weighed, priced, tared})
                    if (code != 0 && code != 3 && code != 8)
                        ++unexpected;
            }
        });
    }
    std::thread reloader([&] {
        // The reloader keeps calling vr1 until the workers have finished, and each reload must
        // itself return 0.
        while (!stop.load())
            if (x.vr1() != 0)
                ++unexpected;
    });
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    reloader.join();
    EXPECT_EQ(unexpected.load(), 0);
    // After all threads are done, the reloaded list still serves number 2.
    EXPECT_EQ(x.pp1(2, 12345), 0);
}

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The section index and the scale number are separate arguments, so tests can give numbers that
// differ from the index.
std::string TcpSection(int index, int number, int type, int port) {
    return "[SCALES" + std::to_string(index) + "]\nfNum=" + std::to_string(number) +
           "\nfType=" + std::to_string(type) +
           "\nfIsComPort=0\nfHost=127.0.0.1\nfTCPPort=" + std::to_string(port) + "\n";
}

// A type-13 simulated scale on TCP with a fixed reading of 1.5, 100 and 150, optionally with a
// fault.
std::unique_ptr<SimEndpoint> CasScale(SimFault fault = SimFault::None) {
    auto protocol = makeSimProtocol(13);
    SimReading reading;
    reading.weight = 1.5;
    reading.price = 100;
    reading.cost = 150;
    protocol->SetReading(reading);
    protocol->SetFault(fault);
    return SimEndpoint::ListenTcp(std::move(protocol), 38400);
}

constexpr int kEmulatorNumber = 2;

} // namespace

// Zero goes out only to the types that have the command, in their own bytes; the others say so (5).
TEST(PlainExports, ZeroReachesTheScalesThatHaveIt) {
    struct Case {
        int type;
        std::string sent; // empty: the type has no zero command
    };
    // Section i gets number i + 1, so pz1(i + 1) reaches case i; an emulator section with number 5
    // is added after them.
    const Case cases[] = {{8, "Z"}, {16, std::string("\x02\x45\x03", 3)}, {2, ""}, {13, ""}};
    std::vector<std::unique_ptr<SimEndpoint>> scales;
    std::string settings;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        scales.push_back(SimEndpoint::ListenTcp(makeSimProtocol(cases[i].type), 9600));
        settings +=
            TcpSection(static_cast<int>(i), static_cast<int>(i) + 1, cases[i].type, scales.back()->Port());
    }
    auto addIn = Loaded(settings + "[SCALES4]\nfNum=5\nfType=20\nfComPortName=EMU\n");
    Exports x(*addIn);
    ASSERT_EQ(x.vr1(), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        // Earlier traffic is cleared so that only the bytes of this pz1 are compared.
        scales[i]->ClearReceived();
        EXPECT_EQ(x.pz1(static_cast<int32_t>(i) + 1), cases[i].sent.empty() ? 5 : 0);
        if (!cases[i].sent.empty()) {
            // The wait is for exactly as many bytes as the expected command, for up to 10 s.
            ASSERT_TRUE(scales[i]->WaitReceived(cases[i].sent.size(), 10000));
            const auto received = scales[i]->Received();
            EXPECT_EQ(std::string(received.begin(), received.end()), cases[i].sent);
        } else {
            EXPECT_TRUE(scales[i]->Received().empty());
        }
    }
    EXPECT_EQ(x.pz1(5), 5) << "the emulator has no zero";
}

// Readings of the scales that only stream reach a program through its callback, each with the scale's
// number; once the callback is taken back, it is never called again.
TEST(PlainExports, StreamingScalesCallTheProgramsCallback) {
    struct Heard {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::tuple<int32_t, std::string, std::string>> events;
    } heard;
    // The lambda captures nothing, so it converts to the plain function pointer se1 takes; context
    // carries the Heard.
    const auto callback = [](void* context, int32_t number, const char* message, const char* data) {
        auto* into = static_cast<Heard*>(context);
        std::lock_guard lock(into->mutex);
        into->events.emplace_back(number, message, data);
        into->arrived.notify_all();
    };
    std::vector<std::unique_ptr<SimEndpoint>> scales;
    std::string settings;
    // Types 15 and 5 are opened on pseudo-terminals with numbers 40 and 41, and each slave path
    // serves as the port name.
    for (const int type : {15, 5}) {
        auto protocol = makeSimProtocol(type);
        SimReading reading;
        reading.weight = 1.25;
        protocol->SetReading(reading);
        scales.push_back(SimEndpoint::OpenPty(std::move(protocol), 9600));
        const int index = static_cast<int>(scales.size()) - 1;
        settings += "[SCALES" + std::to_string(index) + "]\nfNum=" + std::to_string(40 + index) +
                    "\nfType=" + std::to_string(type) + "\nfComPortName=" + scales.back()->SlavePath() +
                    "\nfComBaudRate=9600\n";
    }
    auto addIn = Loaded(settings);
    auto se1 = addIn->Export<PFN_se1>("se1");
    ASSERT_NE(se1, nullptr);
    Exports x(*addIn);
    // The callback is set before vr1 opens the scales, so their first readings already reach it.
    ASSERT_EQ(se1(callback, &heard), 0);
    ASSERT_EQ(x.vr1(), 0);
    const auto has = [&](int32_t number, const std::string& data) {
        return std::any_of(heard.events.begin(), heard.events.end(), [&](const auto& event) {
            return std::get<0>(event) == number && std::get<1>(event) == "NewData" &&
                   std::get<2>(event) == data;
        });
    };
    {
        std::unique_lock lock(heard.mutex);
        // The predicate runs with the mutex held, so has reads the events safely; the wait gives
        // both scales up to 20 s.
        ASSERT_TRUE(
            heard.arrived.wait_for(lock, std::chrono::seconds(20),
                                   [&] { return has(40, "  1.250;   0.00;   0.00;") && has(41, "1250"); }))
            << heard.events.size() << " events, none of both scales";
    }
    // Passing null takes the callback back; the count taken afterwards must not grow during the
    // next 300 ms.
    ASSERT_EQ(se1(nullptr, nullptr), 0);
    std::size_t count = 0;
    {
        std::lock_guard lock(heard.mutex);
        count = heard.events.size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.events.size(), count) << "called after the callback was taken back";
}

// While one thread polls a scale that never answers, another thread's calls on another scale take no
// longer than their own exchange: each scale has its own turn, not one shared with others.
TEST(PlainExportsFairness, CallsOnAnotherScaleNeverWaitForASilentOne) {
    auto silent = CasScale(SimFault::Silent);
    auto addIn =
        Loaded(TcpSection(0, 1, 13, silent->Port()) + "[SCALES1]\nfNum=" + std::to_string(kEmulatorNumber) +
               "\nfType=20\nfComPortName=EMU\n");
    Exports x(*addIn);
    ASSERT_EQ(x.vr1(), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> silentCalls{0};
    // The poller keeps one exchange with the silent scale running at all times, each ending in 3.
    std::thread poller([&] {
        while (!stop) {
            EXPECT_EQ(x.gw1(1, nullptr, nullptr, nullptr, nullptr), 3);
            ++silentCalls;
        }
    });
    // The head start puts the poller inside an exchange before timing begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long long longest = 0;
    long calls = 0;
    const auto start = Clock::now();
    while (MsSince(start) < 3000) {
        const auto before = Clock::now();
        const int code = x.gw1(kEmulatorNumber, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(code == 0 || code == 3) << code;
        longest = std::max(longest, MsSince(before));
        ++calls;
    }
    stop = true;
    poller.join();
    std::printf("[ figure ] emulator beside a silent scale: %ld calls in 3 s, longest %lld ms\n", calls,
                longest);
    // At about 1.5 s per exchange, at least two calls in some 3.1 s show the poller kept going
    // throughout.
    EXPECT_GE(silentCalls.load(), 2);
    // The emulator's own exchange takes microseconds; the silent scale's takes 1.5 s.
    EXPECT_LT(longest, 250);
}

// A reload waits for the exchanges in progress and no longer: callers that arrive after it wait behind
// it, so eight threads weighing without pause cannot keep it out.
TEST(PlainExportsFairness, ReloadGetsThroughUnderEightCallingThreads) {
    std::vector<std::unique_ptr<SimEndpoint>> scales;
    std::string settings;
    for (int i = 0; i < 4; ++i) {
        scales.push_back(CasScale());
        settings += TcpSection(i, i + 1, 13, scales.back()->Port());
    }
    auto addIn = Loaded(settings);
    Exports x(*addIn);
    ASSERT_EQ(x.vr1(), 0);
    auto single = Clock::now();
    // One exchange on an idle scale is timed as the baseline for the reload's limit.
    ASSERT_EQ(x.gw1(1, nullptr, nullptr, nullptr, nullptr), 0);
    const long long exchangeMs = MsSince(single);

    // The callers stop by themselves, so a reload that never gets in still ends the test.
    const auto end = Clock::now() + std::chrono::milliseconds(3500);
    std::atomic<int> unexpected{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&, number = 1 + t % 4] {
            while (Clock::now() < end) {
                const int code = x.gw1(number, nullptr, nullptr, nullptr, nullptr);
                // 8 is allowed while a reload has the list empty for a moment.
                if (code != 0 && code != 8)
                    ++unexpected;
            }
        });
    // The reload starts only after 600 ms, with all eight callers already busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto reload = Clock::now();
    EXPECT_EQ(x.vr1(), 0);
    const long long reloadMs = MsSince(reload);
    for (std::thread& caller : callers)
        caller.join();
    std::printf("[ figure ] vr1 under 8 calling threads: %lld ms (one exchange %lld ms)\n", reloadMs,
                exchangeMs);
    EXPECT_EQ(unexpected.load(), 0);
    // One exchange to wait out, the reload's own connects on the loopback, and room for a loaded machine.
    EXPECT_LT(reloadMs, exchangeMs + 600);
}

// Scales whose network address does not answer each wait out their 3 s connect limit; configured ones
// wait it out together.
TEST(PlainExports, UnansweredTcpScalesAreWaitedForTogether) {
    UnansweredPort nowhere;
    std::string settings;
    // All four sections point at the same unanswered port.
    for (int i = 0; i < 4; ++i)
        settings += TcpSection(i, i + 1, 13, nowhere.Port());
    auto addIn = Loaded(settings);
    Exports x(*addIn);
    const auto start = Clock::now();
    EXPECT_EQ(x.vr1(), 0);
    const long long took = MsSince(start);
    std::printf("[ figure ] vr1 with 4 unanswered TCP scales: %lld ms\n", took);
    EXPECT_GE(took, 2500) << "each connect waits out its limit";
    // One after another, four 3 s limits would take 12 s; under 6000 ms they ran side by side.
    EXPECT_LT(took, 6000) << "four limits of 3 s run side by side";
}

// The plain C exports and their library-wide scale list.
#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Exports {
    explicit Exports(const HostedAddIn& addIn)
        : version(addIn.Export<PFN_GetVersionScalesDLL>("GetVersionScalesDLL"))
        , vr1(addIn.Export<PFN_vr1>("vr1"))
        , gw1(addIn.Export<PFN_gw1>("gw1"))
        , pp1(addIn.Export<PFN_pp1>("pp1"))
        , pt1(addIn.Export<PFN_pt1>("pt1")) {}
    PFN_GetVersionScalesDLL version;
    PFN_vr1 vr1;
    PFN_gw1 gw1;
    PFN_pp1 pp1;
    PFN_pt1 pt1;
};

std::unique_ptr<HostedAddIn> Loaded(const std::string& settings = {}) {
    auto addIn = std::make_unique<HostedAddIn>();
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
    for (const Case c : {Case{64, 0}, Case{19, 0}, Case{18, 1}, Case{0, 1}, Case{-1, 1}}) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(x.version(buffer, c.size), c.result) << c.size;
        if (c.result == 0)
            EXPECT_STREQ(buffer, "3.4.1 (03.04.2016)");
        else
            EXPECT_EQ(buffer[0], '#') << "a refused buffer is left as it was";
        EXPECT_EQ(buffer[19], '#') << "nothing is written past the text";
    }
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
    EXPECT_EQ(x.pp1(3, -5), 4);
    EXPECT_EQ(x.pt1(3), 8);

    EXPECT_EQ(x.vr1(), 0);
    EXPECT_EQ(x.pp1(3, -5), 4);
    EXPECT_EQ(x.pp1(4, 100), 8);
    stable = 77;
    weight = -1;
    EXPECT_EQ(x.gw1(7, &weight, &price, &cost, &stable), 8);
    EXPECT_EQ(weight, 0.0);
    EXPECT_EQ(stable, 77);
    EXPECT_EQ(x.gw1(INT32_MIN, &weight, &price, &cost, &stable), 8);
    EXPECT_EQ(x.pt1(3), 0);
    // Null outputs are skipped rather than written through.
    const int code = x.gw1(3, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(code == 0 || code == 3) << code;
}

TEST(PlainExports, EmulatorScaleFromTheSettingsFile) {
    auto addIn = Loaded("[SCALES0]\nfNum=7\nfType=20\nfComPortName=EMU\n"
                        "[SCALES1]\nfNum=-3\nfType=20\nfIsComPort=0\nfHost=emulated\n");
    Exports x(*addIn);
    EXPECT_EQ(x.vr1(), 0);
    EXPECT_EQ(x.vr1(), 0) << "loading again replaces the list";
    EXPECT_EQ(x.pp1(7, 15000), 0);
    int answered = 0;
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
    EXPECT_EQ(x.gw1(1, nullptr, nullptr, nullptr, nullptr), 5) << "type 15 reads only by event";
    ASSERT_TRUE(server.WaitForClient(2, 3000)) << "the reader holds its own connection";
    addIn->host.Close(); // unloads the copy: its reader must be stopped and its link closed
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
        while (!stop.load())
            if (x.vr1() != 0)
                ++unexpected;
    });
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    reloader.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(x.pp1(2, 12345), 0);
}

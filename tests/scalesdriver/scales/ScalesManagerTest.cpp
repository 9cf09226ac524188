/*
 * Tests the scale list. The tests cover replacement when opening by name or by number, its
 * capacity, refusals that leave scales untouched, loading and reloading the INI settings file, and
 * how links behave between calls on pseudo-terminal and TCP simulators. They also check where the
 * settings file is looked up, and how the call gate orders calls and reloads across threads. Each
 * fixture test works in a fresh temporary folder holding the settings file, and TearDown closes
 * every scale before removing that folder. Tests that need a real link swap in a factory that
 * builds a polled test scale for type 99.
 */
#include "CScalesListGate.h"
#include "CScalesManager.h"
#include "CTarvikComLanPort.h"
#include "IScalesObject.h"
#include "ResultPrinter.h"
#include "ScaleTypes.h"
#include "ScalesFactory.h"
#include "ScriptedSimProtocol.h"
#include "SimEndpoint.h"
#include "TestScales.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using enum ScalesResult;

// Type 20, the emulator, is opened under any name by most list tests since it reads without a
// device.
constexpr int kEmulator = 20;
constexpr int kTestType = 99; // the test factory's polled scale

class ScalesManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X's of this writable buffer; the result is copied into m_dir
        // before the buffer goes out of scope.
        char dir[] = "/tmp/scales-list-XXXXXX";
        m_dir = ::mkdtemp(dir);
        // Points the list at the temporary folder, so no test reads or writes a settings file
        // outside it.
        list.SetSettingsPath(m_dir + "/settings.ini");
    }
    void TearDown() override {
        // Scales are closed before the files go; rmdir only succeeds once settings.ini and the
        // port link are removed.
        list.CloseAll();
        std::remove((m_dir + "/settings.ini").c_str());
        std::remove((m_dir + "/port").c_str());
        ::rmdir(m_dir.c_str());
    }
    // Overwrites whatever file the list currently points at, which SetUp set inside the temporary
    // folder.
    void WriteSettings(const std::string& text) { std::ofstream(list.SettingsPath()) << text; }
    // Types 20 and 21 as built; kTestType a polled scale on a real link.
    void UseTestFactory() {
        // Every other type still comes from CreateScalesObject, so type 20 scales open as usual
        // alongside type 99.
        list.SetFactory([](int type) -> IScalesObject* {
            return type == kTestType ? new TestPolledScales() : CreateScalesObject(type);
        });
    }

    CScalesManager list;
    std::string m_dir;
};

TEST_F(ScalesManagerTest, StartsEmptyWithItsFixedProperties) {
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Weight(), 0);
    EXPECT_EQ(list.Price(), 0);
    EXPECT_EQ(list.Cost(), 0);
    EXPECT_EQ(list.IsStab(), 0);
    EXPECT_EQ(list.Res(), Refused);
}

TEST_F(ScalesManagerTest, OpeningByNameReplacesTheScaleOnThatName) {
    EXPECT_EQ(list.OpenByName("COM1", 9600, kEmulator, false), Ok);
    EXPECT_EQ(list.OpenByName("COM1", 4800, kEmulator, false), Ok);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindScales("COM1")->BaudRate(), 4800);
    // The replacement sits in slot 0, the only slot in use.
    EXPECT_EQ(list.Slot(0), list.FindScales("COM1"));
}

TEST_F(ScalesManagerTest, AddingByNumberReplacesOnlyScalesWithThatNumber) {
    ASSERT_EQ(list.AddScales("COM1", 9600, kEmulator, false, "5", 0), Ok);
    ASSERT_EQ(list.AddScales("COM2", 9600, kEmulator, false, "6", 0), Ok);
    // A new number on a name in use closes nothing.
    ASSERT_EQ(list.AddScales("COM1", 9600, kEmulator, false, "7", 0), Ok);
    EXPECT_EQ(list.Count(), 3);
    // A number in use replaces every scale answering to it, whatever its name.
    ASSERT_EQ(list.AddScales("COM9", 9600, kEmulator, false, "5", 0), Ok);
    EXPECT_EQ(list.Count(), 3);
    // Scale 5 on COM1 was closed and its number now belongs to COM9; the COM1 still found is the
    // one numbered 7.
    EXPECT_EQ(list.FindScales("5")->Name(), "COM9");
    EXPECT_EQ(list.FindScales("COM1")->Num(), "7");
}

TEST_F(ScalesManagerTest, HundredScalesFillTheList) {
    // The list takes exactly kMaxScales, 100 as the count check shows; the next open is refused
    // and leaves no trace.
    for (int i = 0; i < CScalesManager::kMaxScales; ++i)
        ASSERT_EQ(list.OpenByName(("COM" + std::to_string(i)).c_str(), 9600, kEmulator, false), Ok);
    EXPECT_EQ(list.OpenByName("COM100", 9600, kEmulator, false), Refused);
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list.FindScales("COM100"), nullptr);
    // Replacing one on a name in use still finds its freed slot.
    EXPECT_EQ(list.OpenByName("COM42", 9600, kEmulator, false), Ok);
}

// The driver and the simulator build their scales from one table of types: a type there that either side
// cannot build would open in the list and never be tested, or be tested and never open.
TEST(ScaleTypes, EveryWiredTypeHasADriverClassAndASimulator) {
    // The range runs from -1 to ScaleTypeNumberCount inclusive, taking in values beside the ends
    // of the table.
    for (int type = -1; type <= ScaleTypeNumberCount; ++type) {
        SCOPED_TRACE(type);
        const FrameFamily family = FrameFamilyOf(type);
        const bool wired = family == FrameFamily::Text || family == FrameFamily::Binary;
        std::unique_ptr<IScalesObject> scale(CreateScalesObject(type));
        // Every family but None must have a driver class, and only the Text and Binary families
        // need a simulator.
        EXPECT_EQ(scale != nullptr, family != FrameFamily::None);
        EXPECT_EQ(makeSimProtocol(type) != nullptr, wired);
    }
}

TEST_F(ScalesManagerTest, RefusalsTouchNoScale) {
    ASSERT_EQ(list.OpenByName("COM1", 9600, kEmulator, false), Ok);
    double weight = 1, price = 1, cost = 1;
    int stable = 1;
    struct Case {
        const char* name;
        ScalesResult result;
        ScalesResult expected;
    };
    // Every call runs while the array is built, left to right, before any check; the loop then
    // compares the recorded results.
    const Case cases[] = {
        {"null name", list.OpenByName(nullptr, 9600, kEmulator, false), LinkFailed},
        {"type 6", list.AddScales("COM2", 9600, 6, false, "2", 0), NotSupported},
        {"type 21", list.AddScales("COM2", 9600, 21, false, "2", 0), NotSupported},
        {"type -1", list.AddScales("COM2", 9600, -1, false, "2", 0), NotSupported},
        {"negative price, unknown scale", list.SetPrice("COM7", -1), NegativePrice},
        {"negative price, known scale", list.SetPrice("COM1", -1), NegativePrice},
        {"weight of unknown scale", list.GetWeight("COM7", weight, price, cost, stable), NotFound},
        {"weight of null name", list.GetWeight(nullptr, weight, price, cost, stable), NotFound},
        {"price of unknown scale", list.SetPrice("COM7", 100), NotFound},
        {"tare of unknown scale", list.PressT("COM7"), NotFound},
        {"zero of unknown scale", list.SetZero("COM7"), NotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // None of the refused calls added a scale, so only COM1 remains.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(stable, 1) << "an unknown scale writes no output";
}

TEST_F(ScalesManagerTest, ClosePortRemovesEveryScaleAnsweringToTheText) {
    list.AddScales("COM1", 9600, kEmulator, false, "1", 0);
    // COM2's number is the text COM1, so closing COM1 removes both: ClosePort matches names and
    // numbers alike.
    list.AddScales("COM2", 9600, kEmulator, false, "COM1", 0);
    list.AddScales("COM3", 9600, kEmulator, false, "3", 0);
    EXPECT_EQ(list.ClosePort("COM1"), Ok);
    EXPECT_EQ(list.Count(), 1);
    // Closing a text no scale answers to, or a null one, still reports Ok.
    EXPECT_EQ(list.ClosePort("nothing"), Ok);
    EXPECT_EQ(list.ClosePort(nullptr), Ok);
    EXPECT_NE(list.FindScales("3"), nullptr);
}

TEST_F(ScalesManagerTest, LongNamesAndNumbersAreKeptWhole) {
    const std::string name(1000, 'n');
    const std::string num(400, '7');
    ASSERT_EQ(list.AddScales(name.c_str(), 9600, kEmulator, false, num.c_str(), 0), Ok);
    EXPECT_EQ(list.FindScales(name.c_str())->Name(), name);
    EXPECT_NE(list.FindScales(num.c_str()), nullptr);
    // A 253-character prefix does not match the 400-digit number, so numbers are compared whole,
    // not cut to a fixed length.
    EXPECT_EQ(list.FindScales(num.substr(0, 253).c_str()), nullptr);
}

TEST_F(ScalesManagerTest, SettingsAreReadUpToTheFirstMissingSection) {
    WriteSettings("[SCALES0]\nfNum=10\nfType=20\nfComPortName=COM1\n"
                  "[SCALES2]\nfNum=12\nfType=20\nfComPortName=COM3\n");
    // SCALES1 is absent, so the SCALES2 section after the gap is never added.
    EXPECT_EQ(list.LoadSettings(), Ok);
    EXPECT_EQ(list.Count(), 1);
    ASSERT_NE(list.FindScales("10"), nullptr);
    // A section without a baud rate gives 4800.
    EXPECT_EQ(list.FindScales("10")->BaudRate(), 4800);
    EXPECT_EQ(list.FindScales("12"), nullptr);
}

TEST_F(ScalesManagerTest, SettingsSkipTypesWithoutAClassAndKeepReading) {
    WriteSettings("[SCALES0]\nfNum=1\nfType=6\n"
                  "[scales1]\nfnum=2\nfType=21\n"
                  "[SCALES2]\nfNum=5\nfType=20\nfIsComPort=0\nfLeaveConnect=1\n"
                  "[SCALES3]\nfNum=-12345\nfType=20\n"
                  "[SCALES4]\nfNum=6\nfType=20\n");
    list.LoadSettings();
    // Of the five sections only SCALES2 yields a scale.
    EXPECT_EQ(list.Count(), 1);
    IScalesObject* scale = list.FindScales("5");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale, list.FindScales("127.0.0.1"));
    // No fTCPPort in the section gives 20108.
    EXPECT_EQ(scale->TcpPort(), 20108);
    EXPECT_EQ(scale->LeaveConnect(), 1);
}

TEST_F(ScalesManagerTest, LoadingAgainLeavesExactlyTheConfiguredScales) {
    WriteSettings("[SCALES0]\nfNum=1\nfType=20\nfComPortName=COM1\n"
                  "[SCALES1]\nfNum=2\nfType=20\nfIsComPort=0\nfHost=scale.local\nfTCPPort=4001\n");
    list.OpenByName("COM7", 9600, kEmulator, false);
    list.LoadSettings();
    list.LoadSettings();
    // Loading twice leaves two scales, not four, and closes COM7, which the file does not list.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindScales("COM7"), nullptr);
    // A TCP section takes its name from fHost and its port from fTCPPort.
    EXPECT_EQ(list.FindScales("2")->Name(), "scale.local");
    EXPECT_EQ(list.FindScales("2")->TcpPort(), 4001);
}

// What a load says of a file: a byte-order mark is no reason to load nothing, and a file whose SCALES
// sections gave no scale is not reported as loaded.
TEST_F(ScalesManagerTest, LoadSaysWhetherTheSectionsGaveScales) {
    struct Case {
        const char* name;
        std::string settings;
        ScalesResult result;
        int count;
    };
    // Every case rewrites the same file and loads into the same list, so each count also shows the
    // previous case's scales were dropped. A SCALES0 without fNum gives no scale, and neither does
    // the valid SCALES1 after it, hence NotFound. A file with no SCALES section loads nothing yet
    // reports Ok.
    const Case cases[] = {
        {"ByteOrderMark", "\xEF\xBB\xBF[SCALES0]\r\nfNum=10\r\nfType=20\r\n", Ok, 1},
        {"FirstSectionWithoutNumber", "[SCALES0]\nfType=20\n[SCALES1]\nfNum=2\nfType=20\n", NotFound, 0},
        {"OnlyTypesWithoutAClass", "[SCALES0]\nfNum=1\nfType=6\n", NotFound, 0},
        {"NoScaleSections", "[DRIVER]\nEventSourceWithPort=1\n", Ok, 0},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        EXPECT_EQ(list.LoadSettings(), c.result) << c.name;
        EXPECT_EQ(list.Count(), c.count) << c.name;
    }
}

TEST_F(ScalesManagerTest, MissingSettingsFileEmptiesTheList) {
    list.OpenByName("COM7", 9600, kEmulator, false);
    // No settings file exists in the fresh folder: the load still reports Ok and closes the COM7
    // opened beforehand.
    EXPECT_EQ(list.LoadSettings(), Ok);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ScalesManagerTest, FailedOpenIsKeptAndRetriedAtTheNextOperation) {
    UseTestFactory();
    const std::string port = m_dir + "/port";
    // Nothing exists at the port path yet, so the open fails, but the scale stays in the list.
    EXPECT_EQ(list.OpenByName(port.c_str(), 9600, kTestType, false), LinkFailed);
    ASSERT_EQ(list.Count(), 1);
    double weight = 0, price = 0, cost = 0;
    int stable = 0;
    // Each operation tries the open again; it fails while the path is still missing.
    EXPECT_EQ(list.GetWeight(port.c_str(), weight, price, cost, stable), LinkFailed);

    // The scale is plugged in: the next operation opens the port and reads it.
    auto sim =
        SimEndpoint::OpenPty(std::make_unique<ScriptedSimProtocol>(TestPolledScales::Answer(250)), 115200);
    // The port path becomes a symlink to the pseudo-terminal's slave side, so the same name now
    // reaches the simulator.
    ASSERT_EQ(::symlink(sim->SlavePath().c_str(), port.c_str()), 0);
    EXPECT_EQ(list.GetWeight(port.c_str(), weight, price, cost, stable), Ok);
    EXPECT_EQ(weight, 250.0);
    // Exactly one W request: the weight came from the first attempt after the open succeeded.
    EXPECT_EQ(sim->Received(), std::vector<std::uint8_t>{'W'});
}

TEST_F(ScalesManagerTest, PortIsFreeBetweenCallsUnlessLeftConnected) {
    UseTestFactory();
    auto sim =
        SimEndpoint::OpenPty(std::make_unique<ScriptedSimProtocol>(TestPolledScales::Answer(7)), 115200);
    const std::string& path = sim->SlavePath();
    // The second pass adds number 1 again on the same path, replacing the first pass's scale.
    for (int leave : {0, 1}) {
        SCOPED_TRACE(leave);
        ASSERT_EQ(list.AddScales(path.c_str(), 9600, kTestType, false, "1", leave), Ok);
        double weight = 0, price = 0, cost = 0;
        int stable = 0;
        for (int call = 0; call < 2; ++call) {
            ASSERT_EQ(list.GetWeight("1", weight, price, cost, stable), Ok);
            EXPECT_EQ(weight, 7.0);
            CTarvikComLanPort otherProgram;
            // Another port object can open the path only while the list holds it closed. With
            // leave 0 each call releases the port; with leave 1 the port stays open and this open
            // fails.
            EXPECT_EQ(otherProgram.OpenCom(path), leave ? LinkFailed : Ok);
        }
        list.ClosePort("1");
        // After ClosePort the path is free again whatever leave was.
        CTarvikComLanPort afterClose;
        EXPECT_EQ(afterClose.OpenCom(path), Ok);
    }
}

TEST_F(ScalesManagerTest, TcpScaleLeftConnectedKeepsOneConnection) {
    UseTestFactory();
    for (int leave : {0, 1}) {
        SCOPED_TRACE(leave);
        // A new simulator for each pass, so each pass counts only its own connections.
        auto sim = SimEndpoint::ListenTcp(std::make_unique<ScriptedSimProtocol>(TestPolledScales::Answer(3)),
                                          115200);
        ASSERT_EQ(list.AddScales(sim->Host().c_str(), sim->Port(), kTestType, true, "1", leave), Ok);
        double weight = 0, price = 0, cost = 0;
        int stable = 0;
        for (int call = 0; call < 3; ++call) {
            ASSERT_EQ(list.GetWeight("1", weight, price, cost, stable), Ok);
            EXPECT_EQ(weight, 3.0);
        }
        list.CloseAll();
        // With leave 0 the simulator sees 4 connections for three calls, one more than the calls;
        // with leave 1 a single connection serves them all.
        EXPECT_EQ(sim->Connections(), leave ? 1 : 4);
    }
}

TEST(LibrarySettingsPath, IsBesideTheBinaryHoldingTheDriver) {
    char self[4096] = {};
    // readlink does not end the path with a zero; the zeroed buffer and the size minus one leave
    // one in place.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string exe = self;
    const std::string settings = LibrarySettingsPath();
    ASSERT_EQ(settings.substr(settings.rfind('/')), "/settings.ini");
    char folder[4096] = {};
    ASSERT_NE(::realpath(settings.substr(0, settings.rfind('/')).c_str(), folder), nullptr);
    // The settings folder, resolved through realpath, must equal the folder of the running test
    // binary.
    EXPECT_EQ(std::string(folder), exe.substr(0, exe.rfind('/')));
}

// The first file that exists: beside the library, the user's, the machine's; without any, the user's.
TEST(DriverSettingsPath, BesideTheLibraryThenTheUsersThenTheMachines) {
    const std::string beside = LibrarySettingsPath();
    // The order checks need no file beside the binary at first; one is written there and removed
    // further down.
    ASSERT_NE(::access(beside.c_str(), F_OK), 0) << "the test binary's folder holds no settings.ini";
    char dir[] = "/tmp/settings-order-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string root = dir;
    const std::string user = root + "/config/vesokom/settings.ini";
    const std::string machine = root + "/etc/vesokom/settings.ini";
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedXdg != nullptr ? savedXdg : "";
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);

    // With XDG_CONFIG_HOME set, the user's file is vesokom/settings.ini under it.
    EXPECT_EQ(UserSettingsPath(), user);
    EXPECT_EQ(DriverSettingsPath(machine), user) << "nothing exists";
    std::filesystem::create_directories(root + "/etc/vesokom");
    std::ofstream(machine) << "[SCALES0]\n";
    EXPECT_EQ(DriverSettingsPath(machine), machine);
    std::filesystem::create_directories(root + "/config/vesokom");
    std::ofstream(user) << "[SCALES0]\n";
    // Each file created takes precedence over the ones made before it: beside, then user, then
    // machine.
    EXPECT_EQ(DriverSettingsPath(machine), user);
    std::ofstream(beside) << "[SCALES0]\n";
    EXPECT_EQ(DriverSettingsPath(machine), beside);
    // A list built without a path set starts on the path DriverSettingsPath picks, both with the
    // file beside the binary and after it is removed.
    EXPECT_EQ(CScalesManager().SettingsPath(), beside);
    std::remove(beside.c_str());
    EXPECT_EQ(CScalesManager().SettingsPath(), DriverSettingsPath());

    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to HOME/.config.
    EXPECT_EQ(UserSettingsPath(), std::string(std::getenv("HOME")) + "/.config/vesokom/settings.ini");
    std::filesystem::remove_all(root);
    // The caller's XDG_CONFIG_HOME is put back, or unset if it had none.
    if (savedXdg != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace

namespace {

// The turns of calls from several threads on one list, in the order they were taken.
class TurnLog {
public:
    // Appends under the mutex, so threads noting at once still leave one consistent order.
    void Note(const std::string& what) {
        std::lock_guard lock(m_mutex);
        m_order.push_back(what);
    }
    // Returns a copy taken under the lock, safe to compare after every thread has joined.
    std::vector<std::string> Order() {
        std::lock_guard lock(m_mutex);
        return m_order;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_order;
};

} // namespace

// A call holding one scale lets a call on another scale through at once; a reload waiting for the call
// gets in before a later call on the same scale.
TEST_F(ScalesManagerTest, CallGateSeparatesScalesAndLetsAWaitingReloadIn) {
    ASSERT_EQ(list.OpenByName("A", 9600, kEmulator, false), Ok);
    ASSERT_EQ(list.OpenByName("B", 9600, kEmulator, false), Ok);
    CScalesListGate gate;
    TurnLog log;
    std::promise<void> aHeld;
    std::promise<void> bDone;
    std::promise<void> reloadWaiting;
    // Thread first holds a turn on A until B has finished and a reload is waiting.
    std::thread first([&] {
        const CScalesListGate::ScaleTurn turn(gate, list, "A");
        log.Note("A first");
        aHeld.set_value();
        // Held until the call on B is through and a reload waits; a B that waited for A would time out here.
        bDone.get_future().wait_for(std::chrono::seconds(5));
        reloadWaiting.get_future().wait();
        log.Note("A first done");
    });
    aHeld.get_future().wait();
    std::thread other([&] {
        const CScalesListGate::ScaleTurn turn(gate, list, "B");
        log.Note("B");
    });
    // bDone is set only after B's thread has left its turn.
    other.join();
    bDone.set_value();
    std::thread reload([&] {
        CScalesListGate::ReloadTurn turn(gate);
        // A reload that closes A waits for the call on it.
        turn.WaitUntilIdle(list.FindScales("A"));
        log.Note("reload");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the reload is waiting by now
    std::thread second([&] {
        const CScalesListGate::ScaleTurn turn(gate, list, "A");
        log.Note("A second");
    });
    // Gives the second call on A time to queue behind the waiting reload before first releases A.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reloadWaiting.set_value();
    first.join();
    reload.join();
    second.join();
    // B runs inside A's first turn, and the reload comes before the second call on A, which was
    // queued after it.
    EXPECT_EQ(log.Order(), (std::vector<std::string>{"A first", "B", "A first done", "reload", "A second"}));
}

namespace {

// A scale whose weighing waits until the test lets it finish.
class HeldScales : public TestPolledScales {
public:
    // entered is set when weighing begins; release, shared with the test, holds the weighing until
    // the test sets it.
    std::promise<void> entered;
    std::shared_future<void> release;
    // Connect and GetLinkState report success and an open link without touching any port.
    ScalesResult Connect() override { return ScalesResult::Ok; }
    int GetLinkState() const override { return IScalesLink::kLinkOpen; }

protected:
    // Sets entered on each call; a second weighing on the same object would throw from set_value,
    // so each object is weighed once.
    Attempt WeighOnce(double&, double&, double&, int&, ScalesResult& result) override {
        entered.set_value();
        release.wait();
        result = ScalesResult::Ok;
        return Attempt::Finished;
    }
};

} // namespace

// A reload keeps the scales whose settings did not change, as they are, and does not wait for a call on
// one of them; the scale whose settings changed is replaced.
TEST_F(ScalesManagerTest, ReloadKeepsUnchangedScalesAndDoesNotWaitForTheirCalls) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    HeldScales* held = nullptr;
    // Every type 99 scale built is recorded in held, so the test reaches the latest one made.
    list.SetFactory([&](int type) -> IScalesObject* {
        if (type != kTestType)
            return CreateScalesObject(type);
        held = new HeldScales();
        held->release = released;
        return held;
    });
    WriteSettings("[SCALES0]\nfNum=1\nfType=99\nfComPortName=A\nfLeaveConnect=1\n"
                  "[SCALES1]\nfNum=2\nfType=20\nfComPortName=B\n");
    // After this load held points at scale 1, the only type 99 section.
    ASSERT_EQ(list.LoadSettings(), Ok);
    IScalesObject* first = list.FindScales("1");
    IScalesObject* second = list.FindScales("2");
    ASSERT_NE(first, nullptr);
    CScalesListGate gate;
    std::future<void> entered = held->entered.get_future();
    std::thread call([&] {
        const CScalesListGate::ScaleTurn turn(gate, list, "1");
        double weight = 0, price = 0, cost = 0;
        int stable = 0;
        // WeighOn works on the scale the turn holds and blocks in WeighOnce until release is set.
        EXPECT_EQ(CScalesManager::WeighOn(turn.Scale(), weight, price, cost, stable), Ok);
    });
    // Scale 1 is now mid-call; in the new file only SCALES1's port name changes.
    entered.wait();
    WriteSettings("[SCALES0]\nfNum=1\nfType=99\nfComPortName=A\nfLeaveConnect=1\n"
                  "[SCALES1]\nfNum=2\nfType=20\nfComPortName=C\n");
    std::vector<const IScalesObject*> closed;
    {
        CScalesListGate::ReloadTurn turn(gate);
        // The callback runs for each scale the reload closes and waits until no call holds it;
        // closed records which ones.
        EXPECT_EQ(list.LoadSettings([&](const IScalesObject* scale) {
            closed.push_back(scale);
            turn.WaitUntilIdle(scale);
        }),
                  Ok);
    }
    // The reload is through while the call on scale 1 is still under way.
    EXPECT_EQ(list.FindScales("1"), first);
    // Only scale 2 was closed; scale 1 kept its object, and no wait ran on its call still under
    // way.
    EXPECT_EQ(closed, std::vector<const IScalesObject*>{second});
    ASSERT_NE(list.FindScales("2"), nullptr);
    EXPECT_EQ(list.FindScales("2")->Name(), "C");
    // Lets the call on the unchanged scale 1 finish so the thread can join.
    release.set_value();
    call.join();
}

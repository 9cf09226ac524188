/*
 * Runs ScaleLink against simulated scales on pseudo-terminals, each reached through a symbolic
 * link in a temporary folder. Unplugging removes the link and the simulator, and plugging in puts
 * them back under the same path. The fixture shares one ScaleState, WorkstationConfig and
 * ScaleLink across a test. Tests change the simulator's weight, price or fault, then poll with
 * waitFor until the link's display and the state show the expected result. They cover readings for
 * every protocol, the price field, faults and lost ports, reconnecting, busy ports, a port left
 * raw by a killed process, and CAS LP exchange ordering.
 */
#include "FakePackingPage.h"

#include "scalelink/ScaleLink.h"
#include "scalelink/ScaleTypes.h"
#include "station/ScaleState.h"
#include "station/WorkstationConfig.h"

#include "SimEndpoint.h"
#include "WorkstationSimProtocols.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A link to a simulated scale on a pseudo-terminal reached through a symbolic link, as a USB adapter is
// reached through its stable name; the scale can be unplugged and plugged in again under that name.
class ScaleLinkTest : public ::testing::Test {
protected:
    // The path starts with no link behind it, so a test that opens before plugIn sees a missing
    // port.
    void SetUp() override { portPath = folder.filePath(QStringLiteral("scale")); }

    void plugIn(const std::string& protocol, double kg = 1.234) {
        // Each protocol's baud and character size come from its table, so the link has to open the
        // port with matching settings.
        sim = SimEndpoint::OpenPty(makeWorkstationSimProtocol(protocol), workstationProtocolBaud(protocol));
        sim->SetBitsPerChar(workstationProtocolBitsPerChar(protocol));
        setWeight(kg);
        // Any old link is removed first, because QFile::link does not overwrite an existing file.
        QFile::remove(portPath);
        ASSERT_TRUE(QFile::link(QString::fromStdString(sim->SlavePath()), portPath));
    }
    void unplug() {
        // Destroying the simulator closes the pseudo-terminal the link was reading from.
        sim.reset();
        QFile::remove(portPath);
    }
    void setWeight(double kg) {
        SimReading reading = sim->Reading();
        reading.weight = kg;
        sim->SetReading(reading);
    }
    // A real event loop: the CAS LP exchange's 2 ms pauses would take the 10 ms of QTest's waits.
    static bool waitFor(const std::function<bool()>& condition, int ms) {
        QEventLoop loop;
        QTimer poll;
        // Polls every millisecond and quits as soon as the condition holds, instead of waiting for
        // the timeout.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        poll.start(1);
        // Skips the loop when the condition already holds, and returns the condition's final
        // value, so a timeout yields false.
        if (!condition())
            loop.exec();
        return condition();
    }
    static void wait(int ms) {
        // A condition that never holds runs the loop for the whole ms while timers keep firing.
        waitFor([] { return false; }, ms);
    }
    bool showsWeight(int grams) {
        // Both the shared state and the display text must agree, since they may be updated at
        // different moments.
        return waitFor([&] { return state.VesNow == grams && link.display() == weightText(grams); }, 10000);
    }
    // Three decimals of kilograms, e.g. 1234 gives "1.234" and -500 gives "-0.500".
    static QString weightText(int grams) { return QString::number(grams / 1000.0, 'f', 3); }

    QTemporaryDir folder;
    QString portPath;
    ScaleState state;
    WorkstationConfig config;
    // Declared after state and config so both are built before the link is.
    ScaleLink link{state, config};
    std::unique_ptr<SimEndpoint> sim;
};

} // namespace

TEST_F(ScaleLinkTest, EveryProtocolDeliversItsReadings) {
    const struct {
        int type;
        const char* protocol;
    } types[] = {
        {ScaleTypeBta60, "bta60"}, {ScaleTypeBhCi, "bh-ci"},       {ScaleTypeA12e, "a12e"},
        {ScaleTypeTbe, "tbe"},     {ScaleTypeCasLp16, "cas-lp16"}, {ScaleTypeCasLp15, "cas-lp15"},
        {ScaleTypeR320, "r320"},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.protocol);
        plugIn(t.protocol, 1.234);
        ASSERT_TRUE(link.open(portPath, t.type));
        // Readings are expected in grams, so 1.234 kg must show as 1234.
        EXPECT_TRUE(showsWeight(1234));
        // BTA-60 carries no sign.
        const int below = t.type == ScaleTypeBta60 ? 0 : -500;
        setWeight(below / 1000.0);
        EXPECT_TRUE(showsWeight(below));
        // A weight of zero or below is expected to set VesIsNull.
        EXPECT_TRUE(state.VesIsNull);
        link.close();
        // After close the display shows the disconnected text rather than the last weight.
        EXPECT_EQ(link.display(), QStringLiteral("откл."));
        unplug();
    }
}

TEST_F(ScaleLinkTest, Bta60PriceFieldBothWays) {
    plugIn("bta60", 0.8);
    SimReading reading = sim->Reading();
    reading.price = 91.11; // 9111 keyed into the price field
    sim->SetReading(reading);
    ASSERT_TRUE(link.open(portPath, ScaleTypeBta60));
    EXPECT_TRUE(waitFor([&] { return state.PriceCodeNow == 9111; }, 10000));

    state.PriceCodeValid = 4321;
    state.PriceCodeNowSend = 1;
    // Setting PriceCodeNowSend asks the link to write PriceCodeValid to the scale; the code is
    // expected to come back in the next reading, with the flag cleared and the simulator holding
    // it as price 43.21.
    EXPECT_TRUE(waitFor([&] { return state.PriceCodeNow == 4321; }, 10000));
    EXPECT_EQ(state.PriceCodeNowSend, 0);
    EXPECT_DOUBLE_EQ(sim->Reading().price, 43.21);
}

TEST_F(ScaleLinkTest, SilentScaleThenUnpluggedThenBack) {
    plugIn("tbe", 2.5);
    FakePackingPage page(state);
    link.setPageProvider([&] { return &page; });
    ASSERT_TRUE(link.open(portPath, ScaleTypeTbe));
    ASSERT_TRUE(showsWeight(2500));

    sim->SetFault(SimFault::Silent);
    // Eight failures in a row keep the last weight; the ninth (about 1.8 s of read ticks) gives up.
    wait(1200);
    EXPECT_EQ(link.display(), QStringLiteral("2.500"));
    EXPECT_TRUE(waitFor([&] { return link.display() == QStringLiteral("нет отв."); }, 15000));
    EXPECT_EQ(state.VesNow, 0);
    EXPECT_TRUE(state.VesIsNull);

    sim->SetFault(SimFault::None);
    ASSERT_TRUE(showsWeight(2500));
    unplug();
    // Losing the port must stop both timers, clear VesIsNull, reset the page's progress to 0 and
    // start reconnecting.
    EXPECT_TRUE(waitFor([&] { return link.display() == QStringLiteral("откл."); }, 10000));
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.sendTimer().isActive());
    EXPECT_FALSE(link.readTimer().isActive());
    EXPECT_FALSE(state.VesIsNull);
    EXPECT_EQ(page.progress, 0);
    EXPECT_TRUE(link.reconnecting());

    plugIn("tbe", 3.0);
    // No open call is made here: the reconnect finds the new simulator under the same path.
    EXPECT_TRUE(waitFor([&] { return link.isOpen(); }, 10000));
    EXPECT_TRUE(showsWeight(3000));
}

TEST_F(ScaleLinkTest, NoReconnectWhenSwitchedOffOrClosedByTheOperator) {
    config.AutoReconnect = false;
    plugIn("r320");
    ASSERT_TRUE(link.open(portPath, ScaleTypeR320));
    ASSERT_TRUE(showsWeight(1234));
    unplug();
    EXPECT_TRUE(waitFor([&] { return link.display() == QStringLiteral("откл."); }, 10000));
    // With AutoReconnect off, a lost port stays closed.
    EXPECT_FALSE(link.reconnecting());

    config.AutoReconnect = true;
    plugIn("r320");
    ASSERT_TRUE(link.open(portPath, ScaleTypeR320));
    link.close();
    // A close by the operator stops reconnecting even when AutoReconnect is on.
    EXPECT_FALSE(link.reconnecting());
}

TEST_F(ScaleLinkTest, PortsThatCannotBeOpenedLeaveTheDisplay) {
    QString failedPort, reason;
    QObject::connect(&link, &ScaleLink::openFailed, [&](const QString& port, const QString& why) {
        failedPort = port;
        reason = why;
    });
    EXPECT_FALSE(link.open(folder.filePath(QStringLiteral("no-such-port")), ScaleTypeBta60));
    EXPECT_TRUE(failedPort.endsWith(QStringLiteral("no-such-port")));
    // The reason text is printed on failure so a mismatch shows what the link actually said.
    EXPECT_TRUE(reason.contains(QStringLiteral("не найден"))) << reason.toStdString();
    EXPECT_EQ(link.display(), QStringLiteral("отключен"));
    EXPECT_FALSE(link.sendTimer().isActive());

    // Busy: another program holds the scale's port.
    plugIn("bta60");
    ScaleState otherState;
    ScaleLink other(otherState, config);
    // The second link takes the port first, so the fixture's link finds it busy.
    ASSERT_TRUE(other.open(portPath, ScaleTypeBta60));
    failedPort.clear();
    EXPECT_FALSE(link.open(portPath, ScaleTypeBta60));
    EXPECT_EQ(failedPort, portPath);
    EXPECT_FALSE(link.isOpen());
}

TEST_F(ScaleLinkTest, PortMissingOrBusyAtOpenIsWaitedForAsALostOne) {
    QStringList statuses;
    QObject::connect(&link, &ScaleLink::openFailed,
                     [&](const QString&, const QString& status) { statuses << status; });
    EXPECT_FALSE(link.open(portPath, ScaleTypeTbe));
    EXPECT_EQ(statuses,
              QStringList{QStringLiteral("Порт весов %1 не найден, ожидание подключения").arg(portPath)});
    // A port missing at open is treated like a lost one and waited for.
    EXPECT_TRUE(link.reconnecting());
    plugIn("tbe", 2.0);
    EXPECT_TRUE(waitFor([&] { return link.isOpen(); }, 10000));
    EXPECT_TRUE(showsWeight(2000));
    link.close();

    // Another program holds the port: the link waits until it lets go.
    statuses.clear();
    ScaleState otherState;
    auto other = std::make_unique<ScaleLink>(otherState, config);
    ASSERT_TRUE(other->open(portPath, ScaleTypeTbe));
    EXPECT_FALSE(link.open(portPath, ScaleTypeTbe));
    EXPECT_EQ(
        statuses,
        QStringList{
            QStringLiteral("Порт весов %1 занят другой программой, ожидание освобождения").arg(portPath)});
    // Long enough for several retries against the busy port; only a change of reason may be
    // reported again.
    wait(2500);
    EXPECT_EQ(statuses.size(), 1) << "the same reason is said once";
    // Destroying the other link frees the port, which the waiting link should then open.
    other.reset();
    EXPECT_TRUE(waitFor([&] { return link.isOpen(); }, 10000));
    EXPECT_TRUE(showsWeight(2000));
    link.close();

    // Without reconnecting the reason is said and nothing more happens.
    config.AutoReconnect = false;
    unplug();
    statuses.clear();
    EXPECT_FALSE(link.open(portPath, ScaleTypeTbe));
    // Without reconnecting, the message drops its waiting clause and only the reason is reported.
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Порт весов %1 не найден").arg(portPath)});
    EXPECT_FALSE(link.reconnecting());
}

// A workstation killed while it held an even-parity scale leaves the line raw at 4800 baud; the next
// one must still open it with even parity (the C library calls that request invalid on a
// pseudo-terminal left in that state).
TEST_F(ScaleLinkTest, PortLeftRawByAKilledWorkstationOpensAgain) {
    plugIn("bta60", 0.9);
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCALELINK_HOLD_PORT"), portPath);
    holder.setProcessEnvironment(environment);
    // Runs this same test binary as a child with SCALELINK_HOLD_PORT set; the child is expected to
    // print "open" once it holds the port, and is then killed while still holding it.
    holder.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("open"));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));

    termios left{};
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and
    // O_NONBLOCK keeps open from waiting on the line.
    const int slave = ::open(QFile::encodeName(portPath).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    const int got = ::tcgetattr(slave, &left);
    ::close(slave);
    ASSERT_EQ(got, 0);
    // Checks that the setup really left the line in non-canonical mode before testing that the
    // link can still open it.
    ASSERT_EQ(left.c_lflag & ICANON, 0u) << "the killed program left the line raw";

    QString failure;
    QObject::connect(&link, &ScaleLink::openFailed,
                     [&](const QString&, const QString& status) { failure = status; });
    EXPECT_TRUE(link.open(portPath, ScaleTypeBta60)) << failure.toStdString();
    EXPECT_TRUE(showsWeight(900));
}

TEST_F(ScaleLinkTest, GarbageShiftedAndCutFramesAreFailuresNotWeights) {
    const struct {
        const char* protocol;
        int type;
        SimFault fault;
    } cases[] = {
        {"bh-ci", ScaleTypeBhCi, SimFault::Garbage},
        {"a12e", ScaleTypeA12e, SimFault::Garbage},
        {"cas-lp16", ScaleTypeCasLp16, SimFault::Garbage},
        {"cas-lp15", ScaleTypeCasLp15, SimFault::BrokenCheck},
        {"bta60", ScaleTypeBta60, SimFault::BrokenCheck},
        {"tbe", ScaleTypeTbe, SimFault::Garbage},
        {"r320", ScaleTypeR320, SimFault::Garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        plugIn(c.protocol, 1.0);
        ASSERT_TRUE(link.open(portPath, c.type));
        ASSERT_TRUE(showsWeight(1000));
        sim->SetFault(c.fault);
        // A corrupted frame must count as a failed read, so enough of them lead to the no-answer
        // display.
        EXPECT_TRUE(waitFor([&] { return link.display() == QStringLiteral("нет отв."); }, 15000));
        // A frame that starts a few bytes late is skipped up to its start or refused, never misread.
        sim->SetFault(SimFault::Shifted);
        wait(1200);
        // A shifted frame may either be resynced to its true start (1000) or leave the link
        // reporting no reading (0); any other value would mean bytes were misread as a weight.
        EXPECT_TRUE(state.VesNow == 0 || state.VesNow == 1000) << state.VesNow;
        link.close();
        unplug();
    }
}

TEST_F(ScaleLinkTest, CasLpSilentHandshakeGivesUpAfterFourAndActionsWaitForTheExchange) {
    plugIn("cas-lp16", 1.5);
    ASSERT_TRUE(link.open(portPath, ScaleTypeCasLp16));
    ASSERT_TRUE(showsWeight(1500));

    // An operator's change arriving mid-exchange runs once the exchange has applied its reading.
    setWeight(1.7);
    // Waits until an exchange is in progress, so the action below is queued during it rather than
    // run at once.
    ASSERT_TRUE(waitFor([&] { return state.InProcCasLP; }, 10000));
    bool ranInsideExchange = true;
    int weightSeen = 0;
    // runWhenIdle is expected to hold the callback until the exchange ends; it records whether the
    // exchange was still in progress and the weight it saw.
    link.runWhenIdle([&] {
        ranInsideExchange = state.InProcCasLP;
        weightSeen = state.VesNow;
    });
    EXPECT_TRUE(waitFor([&] { return weightSeen != 0; }, 10000));
    EXPECT_FALSE(ranInsideExchange);
    // The callback saw the new weight, so it ran after the exchange applied its reading.
    EXPECT_EQ(weightSeen, 1700);

    sim->SetFault(SimFault::Silent);
    // Handshake failures use the shorter limit: the fourth in a row is "нет отв.".
    EXPECT_TRUE(waitFor([&] { return link.display() == QStringLiteral("нет отв."); }, 15000));
    // CountError shows the streak ended after exactly four handshake failures.
    EXPECT_EQ(state.CountError, 4);
}

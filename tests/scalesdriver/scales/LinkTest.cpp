/*
 * Tests the serial and TCP link classes against a simulated endpoint on a pseudo-terminal or on a
 * loopback TCP listener, along with the serial port wrapper's exceptions and its mapping of port
 * names. Each test opens a link, moves bytes through it or changes its settings, then checks both
 * the result codes and the link state. Ports that cannot be opened, line settings the device
 * refuses and a line whose far end has vanished all leave the link closed. The simulators run a
 * script with no bytes, so the only bytes read are those a test injects.
 */
#include "CSerialPort.h"
#include "CTarvikClientSocket.h"
#include "CTarvikComLanPort.h"
#include "ResultPrinter.h"
#include "ScriptedSimProtocol.h"
#include "SimEndpoint.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using enum ScalesResult;

using Bytes = std::vector<std::uint8_t>;

// The scripted protocol starts with no bytes and so sends nothing unprompted; any input the link
// reads comes from Inject.
std::unique_ptr<SimEndpoint> PtySim() {
    return SimEndpoint::OpenPty(std::make_unique<ScriptedSimProtocol>(Bytes{}), 115200);
}

// Same as PtySim, but served over a local TCP listener; its Host() and Port() give the connect
// target.
std::unique_ptr<SimEndpoint> TcpSim() {
    return SimEndpoint::ListenTcp(std::make_unique<ScriptedSimProtocol>(Bytes{}), 115200);
}

// Reads until count bytes came or a second passed.
Bytes ReadSome(CTarvikComLanPort& link, std::size_t count) {
    // Read returns at once with whatever is waiting, so this polls until enough bytes arrive; it
    // may return more than count if a read brings extra.
    Bytes got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (got.size() < count && std::chrono::steady_clock::now() < until) {
        std::uint8_t buffer[300];
        int n = link.Read(buffer, sizeof buffer);
        got.insert(got.end(), buffer, buffer + n);
        // Waits up to 20 ms for input instead of spinning when a read came back empty.
        if (n == 0)
            link.WaitReadable(20);
    }
    return got;
}

// Binding to port 0 lets the system choose a free loopback port, getsockname reads it back, and
// closing the socket leaves nothing listening on it.
int PortWithNothingListening() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

TEST(SerialLink, PortThatCannotBeOpenedLeavesTheLinkClosed) {
    // mkstemp makes a real regular file, so the third name exists but is not a terminal and must
    // still be refused.
    char path[] = "/tmp/not-a-tty-XXXXXX";
    int fd = ::mkstemp(path);
    ::close(fd);
    // "COM250" goes through the COM-name mapping that PortNamesMapToDevices checks, so it becomes
    // /dev/ttyS249.
    for (const char* name : {static_cast<const char*>("/dev/no-such-port"),
                             static_cast<const char*>("COM250"), static_cast<const char*>(path)}) {
        SCOPED_TRACE(name);
        CTarvikComLanPort link;
        EXPECT_EQ(link.OpenCom(name), LinkFailed);
        EXPECT_EQ(link.GetLinkState(), IScalesLink::kLinkClosed);
    }
    ::unlink(path);
}

TEST(SerialLink, ClosedLinkReadsNothingAndRefusesWritesAndLineSettings) {
    CTarvikComLanPort link;
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(link.Read(buffer, 4), 0);
    EXPECT_EQ(link.Write(buffer, 4), -1);
    EXPECT_EQ(link.SetBaudRate(9600), NotSupported);
    EXPECT_EQ(link.SetParity(2), NotSupported);
    EXPECT_EQ(link.SetByteSize(8), NotSupported);
    EXPECT_EQ(link.SetStopBits(0), NotSupported);
}

TEST(SerialLink, ReadReturnsAtOnceWithWhatIsWaiting) {
    auto sim = PtySim();
    CTarvikComLanPort link;
    ASSERT_EQ(link.OpenCom(sim->SlavePath()), Ok);
    EXPECT_EQ(link.GetLinkState(), IScalesLink::kLinkOpen);
    std::uint8_t buffer[300];
    // Nothing has been injected yet, so this checks that Read does not block on an empty line.
    EXPECT_EQ(link.Read(buffer, sizeof buffer), 0);
    sim->Inject({1, 2, 3, 4, 5});
    EXPECT_EQ(ReadSome(link, 5), (Bytes{1, 2, 3, 4, 5}));
    const Bytes request = {0x02, 0x42, 0x03};
    EXPECT_EQ(link.Write(request.data(), request.size()), 3);
    ASSERT_TRUE(sim->WaitReceived(3, 1000));
    EXPECT_EQ(sim->Received(), request);
}

TEST(SerialLink, PortIsHeldExclusivelyUntilClosed) {
    auto sim = PtySim();
    CTarvikComLanPort first;
    CTarvikComLanPort second;
    ASSERT_EQ(first.OpenCom(sim->SlavePath()), Ok);
    // The path is held exclusively while the first link has it open; once it is closed, the second
    // open succeeds.
    EXPECT_EQ(second.OpenCom(sim->SlavePath()), LinkFailed);
    first.Close();
    EXPECT_EQ(second.OpenCom(sim->SlavePath()), Ok);
}

TEST(SerialLink, LineSettingsThatTheDeviceRefusesCloseTheLink) {
    struct Case {
        const char* name;
        ScalesResult (CTarvikComLanPort::*set)(int);
        int value;
        ScalesResult result;
    };
    // The Ok cases are values the terminal accepts; the refused ones are a rate outside the
    // standard list, parity code 9, 4 data bits and stop-bits code 1, and each of them must also
    // close the link.
    const Case cases[] = {
        {"rate 9600", &CTarvikComLanPort::SetBaudRate, 9600, Ok},
        {"even parity", &CTarvikComLanPort::SetParity, 2, Ok},
        {"8 data bits", &CTarvikComLanPort::SetByteSize, 8, Ok},
        {"1 stop bit", &CTarvikComLanPort::SetStopBits, 0, Ok},
        {"rate 12345", &CTarvikComLanPort::SetBaudRate, 12345, LinkFailed},
        {"parity 9", &CTarvikComLanPort::SetParity, 9, LinkFailed},
        {"4 data bits", &CTarvikComLanPort::SetByteSize, 4, LinkFailed},
        {"1.5 stop bits", &CTarvikComLanPort::SetStopBits, 1, LinkFailed},
    };
    auto sim = PtySim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh link is opened for each case, because a refused setting leaves the previous one
        // closed.
        CTarvikComLanPort link;
        ASSERT_EQ(link.OpenCom(sim->SlavePath()), Ok);
        EXPECT_EQ((link.*c.set)(c.value), c.result);
        EXPECT_EQ(link.GetLinkState(), c.result == Ok ? IScalesLink::kLinkOpen : IScalesLink::kLinkClosed);
    }
}

TEST(SerialLink, LineGoneClosesTheLink) {
    auto sim = PtySim();
    CTarvikComLanPort reader;
    CTarvikComLanPort writer;
    ASSERT_EQ(reader.OpenCom(sim->SlavePath()), Ok);
    // Destroying the simulator closes the master side, so the next read finds the line gone; Read
    // still reports 0 bytes, and only the link state shows the failure.
    sim.reset(); // the other end of the line disappears
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(reader.Read(buffer, 8), 0);
    EXPECT_EQ(reader.GetLinkState(), IScalesLink::kLinkClosed);

    sim = PtySim();
    ASSERT_EQ(writer.OpenCom(sim->SlavePath()), Ok);
    sim.reset();
    // A write to a vanished line returns -2, whereas a write on a link that was never open returns
    // -1 (see ClosedLinkReadsNothing...).
    EXPECT_EQ(writer.Write(buffer, 8), -2);
    EXPECT_EQ(writer.GetLinkState(), IScalesLink::kLinkClosed);
}

// CSerialPort reports failures by exceptions with fixed texts; Read and Write on a port that never
// opened also throw.
TEST(SerialPort, FailuresAreRaisedWithTheirTexts) {
    CSerialPort port;
    try {
        port.Open("/dev/no-such-port");
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "COMPort: failed to open.");
    }
    std::uint8_t byte = 0;
    EXPECT_THROW(port.Read(&byte, 1), std::runtime_error);
    EXPECT_THROW(port.Write(&byte, 1), std::runtime_error);
}

// COMn maps to /dev/ttyS(n-1), a bare device name gets /dev/ in front, and a full path is kept as
// it is.
TEST(SerialPort, PortNamesMapToDevices) {
    EXPECT_EQ(CSerialPort::DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(CSerialPort::DevicePath("COM12"), "/dev/ttyS11");
    EXPECT_EQ(CSerialPort::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(CSerialPort::DevicePath("/dev/pts/4"), "/dev/pts/4");
}

TEST(TcpLink, NothingListeningGivesOne) {
    CTarvikComLanPort link;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link.OpenTcp("127.0.0.1", PortWithNothingListening()), LinkFailed);
    // Liveness bound: a refusal is told at once, not after the 3 s connect limit or the system's minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(link.GetLinkState(), IScalesLink::kLinkClosed);
}

TEST(TcpLink, ConnectResultsOfTheSocket) {
    auto sim = TcpSim();
    CTarvikClientSocket connected;
    // Connect codes as checked here: 0 when connected by address or by name, -1 when the address
    // cannot be resolved (256 is no valid octet), and 2 when the connection is refused.
    EXPECT_EQ(connected.Connect("127.0.0.1", sim->Port()), 0);
    CTarvikClientSocket byName;
    EXPECT_EQ(byName.Connect("localhost", sim->Port()), 0);
    CTarvikClientSocket unresolved;
    EXPECT_EQ(unresolved.Connect("256.1.1.1", sim->Port()), -1);
    CTarvikClientSocket refused;
    EXPECT_EQ(refused.Connect("127.0.0.1", PortWithNothingListening()), 2);
}

TEST(TcpLink, ExchangesBytesAndIgnoresLineSettings) {
    auto sim = TcpSim();
    CTarvikComLanPort link;
    ASSERT_EQ(link.OpenTcp(sim->Host(), sim->Port()), Ok);
    EXPECT_EQ(link.SetParity(2), NotSupported);
    EXPECT_EQ(link.SetBaudRate(9600), NotSupported);
    EXPECT_EQ(link.GetLinkState(), IScalesLink::kLinkOpen);
    const Bytes request = {'S', 'I', '\r', '\n'};
    EXPECT_EQ(link.Write(request.data(), request.size()), 4);
    ASSERT_TRUE(sim->WaitReceived(4, 1000));
    EXPECT_EQ(sim->Received(), request);
    sim->Inject({7, 8, 9});
    EXPECT_EQ(ReadSome(link, 3), (Bytes{7, 8, 9}));
}

TEST(TcpLink, PeerThatClosedReadsAsSilenceUntilASendFails) {
    auto sim = TcpSim();
    CTarvikComLanPort link;
    ASSERT_EQ(link.OpenTcp(sim->Host(), sim->Port()), Ok);
    // Waits up to 100 × 10 ms for the simulator to accept the connection, so that DropClient has a
    // client to drop.
    for (int i = 0; i < 100 && sim->Connections() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sim->DropClient();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::uint8_t buffer[16];
    EXPECT_EQ(link.Read(buffer, sizeof buffer), 0);
    // After the peer has closed, reads return 0 as if the line were silent, and only a failed send
    // shows the loss.
    EXPECT_EQ(link.GetLinkState(), IScalesLink::kLinkOpen); // the socket is kept
    // The first send may still be taken by the system; a later one meets the reset and closes the link.
    int result = 0;
    // Writes until the link closes or 20 tries pass; result keeps the last return, which is the 0
    // of the send that met the reset.
    for (int i = 0; i < 20 && link.GetLinkState() == IScalesLink::kLinkOpen; ++i) {
        result = link.Write(buffer, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(link.GetLinkState(), IScalesLink::kLinkClosed);
    // Once closed, the link behaves like one never opened: writes return -1 and reads return 0.
    EXPECT_EQ(link.Write(buffer, 4), -1);
    EXPECT_EQ(link.Read(buffer, 4), 0);
}

} // namespace

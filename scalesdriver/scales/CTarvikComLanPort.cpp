/*
 * Implements the scale link over either a serial port or a TCP client socket. Each open first
 * closes whatever was open, so at most one of the two is held at a time. Read and Write both go
 * through Transfer, which picks the open link and closes it when a call fails. Line settings go
 * through SetLine, which only a serial port accepts. Serial errors arrive as exceptions and are
 * turned into result codes here, while socket errors arrive as negative counts.
 */
#include "CTarvikComLanPort.h"

#include "CSerialPort.h"
#include "CTarvikClientSocket.h"

#include <algorithm>
#include <climits>
#include <poll.h>
#include <stdexcept>

CTarvikComLanPort::CTarvikComLanPort() = default;

CTarvikComLanPort::~CTarvikComLanPort() {
    Close();
}

ScalesResult CTarvikComLanPort::OpenCom(const std::string& portName) {
    Close();
    try {
        m_serialPort = std::make_unique<CSerialPort>();
        // If Open throws, the half-made port is dropped in the handler, so GetLinkState reports
        // the link as closed.
        m_serialPort->Open(portName);
        return ScalesResult::Ok;
    } catch (const std::exception&) {
        Close();
        return ScalesResult::LinkFailed;
    }
}

ScalesResult CTarvikComLanPort::OpenTcp(const std::string& host, int port) {
    Close();
    m_socket = std::make_unique<CTarvikClientSocket>();
    // Connect returns 0 only on success; both -1 (unknown host) and 2 (no connection) become
    // LinkFailed.
    if (m_socket->Connect(host, port) != 0) {
        Close();
        return ScalesResult::LinkFailed;
    }
    return ScalesResult::Ok;
}

void CTarvikComLanPort::Close() {
    // The socket closes its descriptor in its destructor, so resetting it is enough.
    m_socket.reset();
    if (m_serialPort) {
        // Close runs in the destructor and inside catch handlers, so a throwing serial close is
        // swallowed here.
        try {
            m_serialPort->Close();
        } catch (const std::exception&) {
        }
        m_serialPort.reset();
    }
}

namespace {
// The count of bytes moved comes back as an int, so one call never moves more than an int can count.
constexpr std::size_t kMaxTransfer = INT_MAX;
} // namespace

template <typename OnSocket, typename OnSerial>
int CTarvikComLanPort::Transfer(OnSocket onSocket, OnSerial onSerial, int serialFailed, int closed) {
    if (m_socket) {
        long n = onSocket(*m_socket);
        // A count of 0 is a normal empty read and keeps the link open; only a negative count means
        // the socket failed.
        if (n >= 0)
            return static_cast<int>(n);
        Close();
        return 0;
    }
    if (m_serialPort) {
        try {
            return static_cast<int>(onSerial(*m_serialPort));
        } catch (const std::exception&) {
            Close();
            return serialFailed;
        }
    }
    return closed;
}

int CTarvikComLanPort::Read(std::uint8_t* buffer, std::size_t count) {
    // For example, a request of 3,000,000,000 bytes moves at most INT_MAX, so the int cast of the
    // count that comes back cannot overflow.
    count = std::min<std::size_t>(count, kMaxTransfer);
    // Read passes 0 for both a failed and an absent link, so callers see no bytes, just as on a
    // quiet line.
    return Transfer([&](CTarvikClientSocket& socket) { return socket.Receive(buffer, count, 0); },
                    [&](CSerialPort& port) { return port.Read(buffer, count); }, 0, 0);
}

int CTarvikComLanPort::Write(const std::uint8_t* buffer, std::size_t count) {
    count = std::min<std::size_t>(count, kMaxTransfer);
    return Transfer([&](CTarvikClientSocket& socket) { return socket.Send(buffer, count, 0); },
                    [&](CSerialPort& port) { return port.Write(buffer, count); }, IScalesLink::kWriteFailed,
                    IScalesLink::kWriteClosed);
}

template <typename Setter> ScalesResult CTarvikComLanPort::SetLine(Setter setter) {
    // A TCP link has no line settings to change.
    if (!m_serialPort)
        return ScalesResult::NotSupported;
    try {
        setter(*m_serialPort);
        return ScalesResult::Ok;
    } catch (const std::exception&) {
        Close();
        return ScalesResult::LinkFailed;
    }
}

ScalesResult CTarvikComLanPort::SetBaudRate(int rate) {
    return SetLine([rate](CSerialPort& port) { port.SetBaudRate(rate); });
}

ScalesResult CTarvikComLanPort::SetParity(int parity) {
    return SetLine([parity](CSerialPort& port) { port.SetParity(parity); });
}

ScalesResult CTarvikComLanPort::SetByteSize(int bits) {
    return SetLine([bits](CSerialPort& port) { port.SetByteSize(bits); });
}

ScalesResult CTarvikComLanPort::SetStopBits(int stopBits) {
    return SetLine([stopBits](CSerialPort& port) { port.SetStopBits(stopBits); });
}

int CTarvikComLanPort::GetLinkState() const {
    // A socket whose creation failed has handle -1 and falls through; no serial port is held
    // alongside it, so it reads as closed.
    if (m_socket && m_socket->Handle() != -1)
        return kLinkOpen;
    if (m_serialPort)
        return kLinkOpen;
    return kLinkClosed;
}

bool CTarvikComLanPort::WaitReadable(int timeoutMs) {
    int fd = -1;
    if (m_socket)
        fd = m_socket->Handle();
    else if (m_serialPort)
        fd = m_serialPort->Handle();
    if (fd < 0)
        return false;
    pollfd wanted{fd, POLLIN, 0};
    // A positive poll alone is not enough: on error or hang-up revents lacks POLLIN, and this
    // returns false.
    return ::poll(&wanted, 1, timeoutMs) > 0 && (wanted.revents & POLLIN);
}

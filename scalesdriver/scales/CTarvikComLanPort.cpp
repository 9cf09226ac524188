#include "CTarvikComLanPort.h"

#include "CSerialPort.h"
#include "CTarvikClientSocket.h"

#include <poll.h>
#include <stdexcept>

CTarvikComLanPort::CTarvikComLanPort() = default;

CTarvikComLanPort::~CTarvikComLanPort() {
    Close();
}

ScalesResult CTarvikComLanPort::OpenCom(const std::string& portName) {
    Close();
    try {
        m_pSerialPort = std::make_unique<CSerialPort>();
        m_pSerialPort->Open(portName);
        return ScalesResult::Ok;
    } catch (const std::exception&) {
        Close();
        return ScalesResult::LinkFailed;
    }
}

ScalesResult CTarvikComLanPort::OpenTcp(const std::string& host, int port) {
    Close();
    m_pSocket = std::make_unique<CTarvikClientSocket>();
    if (m_pSocket->Connect(host, port) != 0) {
        Close();
        return ScalesResult::LinkFailed;
    }
    return ScalesResult::Ok;
}

void CTarvikComLanPort::Close() {
    m_pSocket.reset();
    if (m_pSerialPort) {
        try {
            m_pSerialPort->Close();
        } catch (const std::exception&) {
        }
        m_pSerialPort.reset();
    }
}

template <typename OnSocket, typename OnSerial>
int CTarvikComLanPort::Transfer(OnSocket onSocket, OnSerial onSerial, int serialFailed, int closed) {
    if (m_pSocket) {
        long n = onSocket(*m_pSocket);
        if (n >= 0)
            return static_cast<int>(n);
        Close();
        return 0;
    }
    if (m_pSerialPort) {
        try {
            return static_cast<int>(onSerial(*m_pSerialPort));
        } catch (const std::exception&) {
            Close();
            return serialFailed;
        }
    }
    return closed;
}

int CTarvikComLanPort::Read(std::uint8_t* buffer, std::size_t count) {
    return Transfer([&](CTarvikClientSocket& socket) { return socket.Receive(buffer, count, 0); },
                    [&](CSerialPort& port) { return port.Read(buffer, count); }, 0, 0);
}

int CTarvikComLanPort::Write(const std::uint8_t* buffer, std::size_t count) {
    return Transfer([&](CTarvikClientSocket& socket) { return socket.Send(buffer, count, 0); },
                    [&](CSerialPort& port) { return port.Write(buffer, count); }, IScalesLink::kWriteFailed,
                    IScalesLink::kWriteClosed);
}

template <typename Setter> ScalesResult CTarvikComLanPort::SetLine(Setter setter) {
    if (!m_pSerialPort)
        return ScalesResult::NotSupported;
    try {
        setter(*m_pSerialPort);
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
    if (m_pSocket && m_pSocket->Handle() != -1)
        return 0;
    if (m_pSerialPort)
        return 0;
    return 2;
}

bool CTarvikComLanPort::WaitReadable(int timeoutMs) {
    int fd = -1;
    if (m_pSocket)
        fd = m_pSocket->Handle();
    else if (m_pSerialPort)
        fd = m_pSerialPort->Handle();
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

#include "CTarvikComLanPort.h"

#include "CSerialPort.h"
#include "CTarvikClientSocket.h"

#include <poll.h>
#include <stdexcept>

CTarvikComLanPort::CTarvikComLanPort() = default;

CTarvikComLanPort::~CTarvikComLanPort() {
    Close();
}

int CTarvikComLanPort::OpenCom(const std::string& portName) {
    Close();
    try {
        m_pSerialPort = std::make_unique<CSerialPort>();
        m_pSerialPort->Open(portName);
        return 0;
    } catch (const std::exception&) {
        Close();
        return 1;
    }
}

int CTarvikComLanPort::OpenTcp(const std::string& host, int port) {
    Close();
    m_pSocket = std::make_unique<CTarvikClientSocket>();
    if (m_pSocket->Connect(host, port) != 0) {
        Close();
        return 1;
    }
    return 0;
}

int CTarvikComLanPort::Close() {
    m_pSocket.reset();
    if (m_pSerialPort) {
        try {
            m_pSerialPort->Close();
        } catch (const std::exception&) {
        }
        m_pSerialPort.reset();
    }
    return 0;
}

int CTarvikComLanPort::Read(std::uint8_t* buffer, std::size_t count) {
    if (m_pSocket) {
        long n = m_pSocket->Receive(buffer, count, 0);
        if (n >= 0)
            return static_cast<int>(n);
        Close();
        return 0;
    }
    if (m_pSerialPort) {
        try {
            return static_cast<int>(m_pSerialPort->Read(buffer, count));
        } catch (const std::exception&) {
            Close();
            return 0;
        }
    }
    return 0;
}

int CTarvikComLanPort::Write(const std::uint8_t* buffer, std::size_t count) {
    if (m_pSocket) {
        long n = m_pSocket->Send(buffer, count, 0);
        if (n >= 0)
            return static_cast<int>(n);
        Close();
        return 0;
    }
    if (m_pSerialPort) {
        try {
            return static_cast<int>(m_pSerialPort->Write(buffer, count));
        } catch (const std::exception&) {
            Close();
            return -2;
        }
    }
    return -1;
}

template <typename Setter> int CTarvikComLanPort::SetLine(Setter setter) {
    if (!m_pSerialPort)
        return -1;
    try {
        setter(*m_pSerialPort);
        return 0;
    } catch (const std::exception&) {
        Close();
        return -2;
    }
}

int CTarvikComLanPort::SetBaudRate(int rate) {
    return SetLine([rate](CSerialPort& port) { port.SetBaudRate(rate); });
}

int CTarvikComLanPort::SetParity(int parity) {
    return SetLine([parity](CSerialPort& port) { port.SetParity(parity); });
}

int CTarvikComLanPort::SetByteSize(int bits) {
    return SetLine([bits](CSerialPort& port) { port.SetByteSize(bits); });
}

int CTarvikComLanPort::SetStopBits(int stopBits) {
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

#pragma once

#include "IScalesLink.h"

#include <memory>

class CSerialPort;
class CTarvikClientSocket;

// A scale's link: a serial port or a TCP client, never both. Errors stay inside: a failed read or write
// closes the link, and the next EnsureConnected of the scale opens it again.
class CTarvikComLanPort : public IScalesLink {
public:
    CTarvikComLanPort();
    ~CTarvikComLanPort() override;

    int OpenCom(const std::string& portName) override;
    int OpenTcp(const std::string& host, int port) override;
    int Close() override;
    int Read(std::uint8_t* buffer, std::size_t count) override;
    int Write(const std::uint8_t* buffer, std::size_t count) override;
    int SetBaudRate(int rate) override;
    int SetParity(int parity) override;
    int SetByteSize(int bits) override;
    int SetStopBits(int stopBits) override;
    int GetLinkState() const override;
    bool WaitReadable(int timeoutMs) override;

private:
    template <typename Setter> int SetLine(Setter setter);

    std::unique_ptr<CTarvikClientSocket> m_pSocket;
    std::unique_ptr<CSerialPort> m_pSerialPort;
};

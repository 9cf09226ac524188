#pragma once

#include "ScalesResult.h"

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

    ScalesResult OpenCom(const std::string& portName) override;
    ScalesResult OpenTcp(const std::string& host, int port) override;
    void Close() override;
    int Read(std::uint8_t* buffer, std::size_t count) override;
    int Write(const std::uint8_t* buffer, std::size_t count) override;
    ScalesResult SetBaudRate(int rate) override;
    ScalesResult SetParity(int parity) override;
    ScalesResult SetByteSize(int bits) override;
    ScalesResult SetStopBits(int stopBits) override;
    int GetLinkState() const override;
    bool WaitReadable(int timeoutMs) override;

private:
    template <typename Setter> ScalesResult SetLine(Setter setter);
    // One read or write on whichever link is open. A failure closes the link; a socket's then answers 0,
    // a serial port's serialFailed. With no link open: closed.
    template <typename OnSocket, typename OnSerial>
    int Transfer(OnSocket onSocket, OnSerial onSerial, int serialFailed, int closed);

    std::unique_ptr<CTarvikClientSocket> m_socket;
    std::unique_ptr<CSerialPort> m_serialPort;
};

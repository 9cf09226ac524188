#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct termios;

// A serial device opened exclusively, read without waiting. Every failure is raised as std::runtime_error
// whose text begins "COMPort:"; the link that owns the port catches them.
class CSerialPort {
public:
    CSerialPort();
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // A name with a slash is a device path; "COMn" is the n-th on-board port (/dev/ttyS<n-1>); any other
    // name is looked up under /dev. Leaves the line raw, 8 data bits, no parity, one stop bit, no flow
    // control.
    void Open(const std::string& portName);
    void Close();
    bool IsOpen() const { return m_handle >= 0; }
    int Handle() const { return m_handle; }

    std::size_t Read(std::uint8_t* buffer, std::size_t count);
    std::size_t Write(const std::uint8_t* buffer, std::size_t count);

    void SetBaudRate(int rate);
    void SetParity(int parity);     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    void SetByteSize(int bits);     // 5 to 8
    void SetStopBits(int stopBits); // 0 one, 2 two; one and a half does not exist on this platform
    // Reads always return at once with what is waiting; the values are kept for what asks for them.
    void SetTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant);
    void SetHardwareFlow(bool on);
    void SetXonXoff(bool on);

    static std::string DevicePath(const std::string& portName);

private:
    void ReadState();
    void WriteState();

    int m_handle = -1;
    bool m_pseudoTerminal = false;
    std::unique_ptr<termios> m_state; // the line settings, read at open and written back after each change
    std::uint32_t m_readInterval = 0;
    std::uint32_t m_readMultiplier = 0;
    std::uint32_t m_readConstant = 0;
};

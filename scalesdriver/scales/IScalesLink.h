#pragma once

#include "ScalesResult.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

// Serial line codes as scale classes pass them to the link.
namespace LineCode {
inline constexpr int NoParity = 0;
inline constexpr int OddParity = 1;
inline constexpr int EvenParity = 2;
inline constexpr int MarkParity = 3;
inline constexpr int SpaceParity = 4;
inline constexpr int OneStopBit = 0;
inline constexpr int One5StopBits = 1;
inline constexpr int TwoStopBits = 2;
} // namespace LineCode

// What a scale object sees of its link. CTarvikComLanPort is the real one; tests put a scripted one in its
// place. Failures never arrive as exceptions: the link closes itself and reports a count or a code.
class IScalesLink {
public:
    virtual ~IScalesLink() = default;

    // GetLinkState's answers.
    static constexpr int kLinkOpen = 0;
    static constexpr int kLinkClosed = 2;
    // Write's answers when nothing was written.
    static constexpr int kWriteClosed = -1;
    static constexpr int kWriteFailed = -2;

    virtual ScalesResult OpenCom(const std::string& portName) = 0; // Ok or LinkFailed
    virtual ScalesResult OpenTcp(const std::string& host, int port) = 0;
    virtual void Close() = 0;
    virtual int Read(std::uint8_t* buffer, std::size_t count) = 0; // bytes read, 0 when none waits
    // Bytes written, kWriteClosed or kWriteFailed.
    virtual int Write(const std::uint8_t* buffer, std::size_t count) = 0;
    // Ok; NotSupported without a serial port; LinkFailed when the port refused the setting.
    virtual ScalesResult SetBaudRate(int rate) = 0;
    virtual ScalesResult SetParity(int parity) = 0;
    virtual ScalesResult SetByteSize(int bits) = 0;
    virtual ScalesResult SetStopBits(int stopBits) = 0;
    virtual int GetLinkState() const = 0; // kLinkOpen or kLinkClosed

    // Waits up to timeoutMs for bytes to read; true when some are waiting. Lets a collection react to an
    // answer at once instead of sleeping a whole step; a closed link returns false at once.
    virtual bool WaitReadable(int timeoutMs) = 0;
    // The clock that collections measure their waiting steps by; a scripted link brings its own.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
    // The fixed pauses of the protocols (after a command, between the halves of a request) pass on the
    // same clock, so a scripted link can let them pass at once.
    virtual void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

#pragma once

#include "ScalesResult.h"

#include "IScalesObject.h"
#include "ReaderThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// Type 5: a serial scale that sends the addressed 7-byte packed-decimal frames by itself. Once opened,
// a reader thread opens the port from the stored name and baud rate, reads the frames and hands every
// weight to the event sink as "EventScales"/"NewData"; GetWeight is not offered. Tare and zero from the
// host's thread and a pending command set by SetPrice share the link with the reader under the lock.
// A frame with a display position that is no digit is skipped and counted; the reader reads on.
class ScalesVN_220_Thread_v1107 : public IScalesObject {
public:
    ScalesVN_220_Thread_v1107() = default;
    ~ScalesVN_220_Thread_v1107() override;

    ScalesResult OpenPort(const char* name, int baudRate, IScalesEventSink* sink) override;
    ScalesResult OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink) override;
    // Opens the serial port by the stored name and sets its line. Unlike the base, it does not go through
    // Disconnect first, as Disconnect here asks the reader to stop.
    ScalesResult Connect() override;
    ScalesResult Disconnect() override; // asks the reader to stop
    // Under the lock: the host's thread may ask while the reader closes the link.
    int GetLinkState() const override;
    // Refused while the reader reads (the weight comes by event); LinkFailed when no reader runs: its open
    // failed, it was stopped, or it ended by a failure.
    ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) override;
    ScalesResult PressT() override;
    ScalesResult SetZero() override;
    ScalesResult SetPrice(int price) override; // the price itself is not sent; the scale is told to take it

    // Frames the reader let go because a display position was no digit.
    long SkippedFrames() const { return m_skippedFrames; }

private:
    void ReadLoop();
    void ReadFrames();
    // Writes the pending command when SetPrice left one.
    void SendPendingCommand();
    ScalesResult SendCommand(std::uint8_t letter);

    mutable std::recursive_mutex m_lock;
    bool m_commandPending = false; // under m_lock
    std::uint8_t m_address = 0;
    ReaderThread m_reader;
    std::atomic<long> m_skippedFrames{0};
};

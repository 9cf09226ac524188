#pragma once

#include "ScalesResult.h"

#include "IScalesObject.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// Type 5: a serial scale that sends the addressed 7-byte packed-decimal frames by itself. Once opened,
// a reader thread opens the port from the stored name and baud rate, reads the frames and hands every
// weight to the event sink as "EventScales"/"NewData"; GetWeight is not offered. Tare and zero from the
// host's thread and a pending command set by SetPrice share the link with the reader under the lock.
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
    ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) override; // Refused
    ScalesResult PressT() override;
    ScalesResult SetZero() override;
    ScalesResult SetPrice(int price) override; // the price itself is not sent; the scale is told to take it

private:
    void StopReader();
    void ReadLoop();
    // Writes the pending command when SetPrice left one.
    void SendPendingCommand();
    ScalesResult SendCommand(std::uint8_t letter);
    void PauseUnlessStopped(int ms);

    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_stop{false};
    bool m_commandPending = false; // under m_lock
    std::uint8_t m_address = 0;
    std::thread m_reader;
};

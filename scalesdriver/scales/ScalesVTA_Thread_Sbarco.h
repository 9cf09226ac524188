#pragma once

#include "ScalesResult.h"

#include "IScalesObject.h"

#include <atomic>
#include <mutex>
#include <thread>

// Type 15: a scale that streams 25-byte text frames of weight, price and cost. Once opened, a reader
// thread of its own keeps reading and hands every frame to the event sink as "EventScales"/"NewData";
// GetWeight is not offered. The lock keeps the host's thread and the reader off the link at the same time.
class ScalesVTA_Thread_Sbarco : public IScalesObject {
public:
    ScalesVTA_Thread_Sbarco() = default;
    ~ScalesVTA_Thread_Sbarco() override;

    ScalesResult OpenPort(const char* name, int baudRate, IScalesEventSink* sink) override;
    ScalesResult OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink) override;
    ScalesResult Connect() override;
    ScalesResult Disconnect() override;
    // Under the lock: the host's thread may ask while the reader closes the link.
    int GetLinkState() const override;
    ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) override; // NotSupported
    ScalesResult PressT() override;                                                            // NotSupported
    ScalesResult SetZero() override;                                                           // NotSupported
    ScalesResult SetPrice(int price) override;                                                 // NotSupported

private:
    template <typename Open> ScalesResult Reopen(Open open);
    void StopReader();
    void ReadLoop();
    // Sleeps up to ms, returning early once a stop was asked for.
    void PauseUnlessStopped(int ms);

    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

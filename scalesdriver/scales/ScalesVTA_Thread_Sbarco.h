#pragma once

#include "ScalesResult.h"

#include "IScalesObject.h"
#include "ReaderThread.h"

#include <mutex>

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
    // NotSupported (the weight comes by event); LinkFailed once the reader has ended by a failure.
    ScalesResult GetWeight(double& weight, double& price, double& cost, int& stable) override;
    ScalesResult PressT() override;            // NotSupported
    ScalesResult SetZero() override;           // NotSupported
    ScalesResult SetPrice(int price) override; // NotSupported

private:
    template <typename Open> ScalesResult Reopen(Open open);
    void ReadLoop();
    void ReadFrames();

    mutable std::recursive_mutex m_lock;
    ReaderThread m_reader;
};

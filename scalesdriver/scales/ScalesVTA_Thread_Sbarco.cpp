#include "ScalesVTA_Thread_Sbarco.h"

#include "CAutoLockMutex.h"
#include "EventText.h"
#include "FrameCollector.h"
#include "IScalesEventSink.h"
#include "ReaderEnd.h"
#include "TextFrames.h"

#include <cstring>

namespace {
constexpr int kFrameBudgetMs = 500;
constexpr int kPauseMs = 100;
} // namespace

ScalesVTA_Thread_Sbarco::~ScalesVTA_Thread_Sbarco() {
    m_reader.Stop();
    CAutoLockMutex hold(m_lock);
    m_link->Close();
}

template <typename Open> ScalesResult ScalesVTA_Thread_Sbarco::Reopen(Open open) {
    m_reader.Stop();
    ScalesResult result = ScalesResult::Ok;
    {
        CAutoLockMutex hold(m_lock);
        result = open();
    }
    // The reader keeps retrying a link that failed to open, so a started reader is a success.
    return m_reader.Start([this] { ReadLoop(); }) ? ScalesResult::Ok : result;
}

ScalesResult ScalesVTA_Thread_Sbarco::OpenPort(const char* name, int baudRate, IScalesEventSink* sink) {
    return Reopen([&] { return IScalesObject::OpenPort(name, baudRate, sink); });
}

ScalesResult ScalesVTA_Thread_Sbarco::OpenEthernetPort(const char* host, int tcpPort,
                                                       IScalesEventSink* sink) {
    return Reopen([&] { return IScalesObject::OpenEthernetPort(host, tcpPort, sink); });
}

ScalesResult ScalesVTA_Thread_Sbarco::Connect() {
    CAutoLockMutex hold(m_lock);
    return ConnectWithLine(LineCode::NoParity, 8, LineCode::OneStopBit);
}

ScalesResult ScalesVTA_Thread_Sbarco::Disconnect() {
    CAutoLockMutex hold(m_lock);
    return IScalesObject::Disconnect();
}

int ScalesVTA_Thread_Sbarco::GetLinkState() const {
    CAutoLockMutex hold(m_lock);
    return IScalesObject::GetLinkState();
}

ScalesResult ScalesVTA_Thread_Sbarco::GetWeight(double&, double&, double&, int&) {
    return m_reader.EndedByFailure() ? ScalesResult::LinkFailed : ScalesResult::NotSupported;
}
ScalesResult ScalesVTA_Thread_Sbarco::PressT() {
    return ScalesResult::NotSupported;
}
ScalesResult ScalesVTA_Thread_Sbarco::SetZero() {
    return ScalesResult::NotSupported;
}

ScalesResult ScalesVTA_Thread_Sbarco::SetPrice(int /*price*/) {
    CAutoLockMutex hold(m_lock);
    return ScalesResult::NotSupported;
}

namespace {
bool IsSbarcoFrame(const std::uint8_t* frame) {
    return textframes::sbarcoEventText(frame, textframes::kSbarcoFrame).has_value();
}
} // namespace

void ScalesVTA_Thread_Sbarco::ReadLoop() {
    RunReaderLoop([this] { ReadFrames(); }, m_reader.EndedByFailure(), EventSink(), Num(), EventSource());
    Disconnect();
}

void ScalesVTA_Thread_Sbarco::ReadFrames() {
    // The scale streams faster than the pause after each event lets the reader take frames, so every
    // collection takes the newest whole frame waiting and lets the older ones go: an event always shows
    // what the scale shows now. The bytes after it stay as the beginning of the next frame, and a stream
    // out of step is found in step again wherever its frames lie.
    StreamBuffer stream(textframes::kSbarcoFrame, IsSbarcoFrame);
    const StreamReadHooks hooks{&m_lock, m_reader.StopFlag(), {}};
    while (!m_reader.StopRequested()) {
        bool connected = false;
        {
            CAutoLockMutex hold(m_lock);
            connected = EnsureConnected() == ScalesResult::Ok;
        }
        if (!connected) {
            stream.Clear();
            m_reader.PauseUnlessStopped(kPauseMs);
            continue;
        }
        int budget = kFrameBudgetMs;
        const auto frame = CollectNewestFrame(*m_link, stream, budget, hooks);
        if (m_reader.StopRequested())
            break;
        if (!frame) {
            stream.Clear();
            m_reader.PauseUnlessStopped(kPauseMs);
            continue;
        }
        if (IScalesEventSink* sink = EventSink())
            sink->NumberedEvent(Num(), EventSource(), "NewData",
                                AnsiToUtf8(*textframes::sbarcoEventText(frame->data(), frame->size())));
        m_reader.PauseUnlessStopped(kPauseMs);
    }
}

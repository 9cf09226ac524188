#include "ScalesVTA_Thread_Sbarco.h"

#include "CAutoLockMutex.h"
#include "EventText.h"
#include "FrameCollector.h"
#include "IScalesEventSink.h"
#include "ReaderEnd.h"
#include "TextFrames.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace {
constexpr int kFrameBudgetMs = 500;
constexpr int kPauseMs = 100;
} // namespace

ScalesVTA_Thread_Sbarco::~ScalesVTA_Thread_Sbarco() {
    StopReader();
    CAutoLockMutex hold(m_lock);
    m_link->Close();
}

template <typename Open> ScalesResult ScalesVTA_Thread_Sbarco::Reopen(Open open) {
    StopReader();
    m_stop = false;
    m_readerEnded = false;
    ScalesResult result = ScalesResult::Ok;
    {
        CAutoLockMutex hold(m_lock);
        result = open();
    }
    try {
        m_reader = std::thread(&ScalesVTA_Thread_Sbarco::ReadLoop, this);
    } catch (const std::system_error&) {
        return result;
    }
    // The reader keeps retrying a link that failed to open, so a started reader is a success.
    return ScalesResult::Ok;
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
    return m_readerEnded ? ScalesResult::LinkFailed : ScalesResult::NotSupported;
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

void ScalesVTA_Thread_Sbarco::StopReader() {
    m_stop = true;
    // Every wait of the reader is one short step that looks at the flag, so it ends within a step or
    // two; it is joined rather than abandoned so that it never outlives the object it reads for.
    if (m_reader.joinable())
        m_reader.join();
}

void ScalesVTA_Thread_Sbarco::PauseUnlessStopped(int ms) {
    // Against a deadline, so that the short sleeps that look at the flag do not add up to more.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !m_stop;
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(10)));
}

namespace {
bool IsSbarcoFrame(const std::uint8_t* frame) {
    return textframes::sbarcoEventText(frame, textframes::kSbarcoFrame).has_value();
}
} // namespace

void ScalesVTA_Thread_Sbarco::ReadLoop() {
    RunReaderLoop([this] { ReadFrames(); }, m_readerEnded, EventSink(), Num(), EventSource());
    Disconnect();
}

void ScalesVTA_Thread_Sbarco::ReadFrames() {
    // The scale streams faster than the pause after each event lets the reader take frames, so every
    // collection takes the newest whole frame waiting and lets the older ones go: an event always shows
    // what the scale shows now. The bytes after it stay as the beginning of the next frame, and a stream
    // out of step is found in step again wherever its frames lie.
    StreamBuffer stream(textframes::kSbarcoFrame, IsSbarcoFrame);
    const StreamReadHooks hooks{&m_lock, &m_stop, {}};
    while (!m_stop) {
        bool connected = false;
        {
            CAutoLockMutex hold(m_lock);
            connected = EnsureConnected() == ScalesResult::Ok;
        }
        if (!connected) {
            stream.Clear();
            PauseUnlessStopped(kPauseMs);
            continue;
        }
        int budget = kFrameBudgetMs;
        const auto frame = CollectNewestFrame(*m_link, stream, budget, hooks);
        if (m_stop)
            break;
        if (!frame) {
            stream.Clear();
            PauseUnlessStopped(kPauseMs);
            continue;
        }
        if (IScalesEventSink* sink = EventSink())
            sink->NumberedEvent(Num(), EventSource(), "NewData",
                                AnsiToUtf8(*textframes::sbarcoEventText(frame->data(), frame->size())));
        PauseUnlessStopped(kPauseMs);
    }
}

#include "ScalesVTA_Thread_Sbarco.h"

#include "CAutoLockMutex.h"
#include "EventText.h"
#include "IScalesEventSink.h"
#include "TextFrames.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace {
constexpr int kFrameBudgetMs = 500;
constexpr int kStepMs = 50;
constexpr int kPauseMs = 100;
} // namespace

ScalesVTA_Thread_Sbarco::~ScalesVTA_Thread_Sbarco() {
    StopReader();
    CAutoLockMutex hold(m_lock);
    m_pLink->Close();
}

template <typename Open> int ScalesVTA_Thread_Sbarco::Reopen(Open open) {
    StopReader();
    m_bStop = false;
    int result = 0;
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
    return 0;
}

int ScalesVTA_Thread_Sbarco::OpenPort(const char* name, int baudRate, IScalesEventSink* sink) {
    return Reopen([&] { return IScalesObject::OpenPort(name, baudRate, sink); });
}

int ScalesVTA_Thread_Sbarco::OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink) {
    return Reopen([&] { return IScalesObject::OpenEthernetPort(host, tcpPort, sink); });
}

int ScalesVTA_Thread_Sbarco::Connect() {
    CAutoLockMutex hold(m_lock);
    return ConnectWithLine(LineCode::NoParity, 8, LineCode::OneStopBit);
}

int ScalesVTA_Thread_Sbarco::Disconnect() {
    CAutoLockMutex hold(m_lock);
    return IScalesObject::Disconnect();
}

int ScalesVTA_Thread_Sbarco::GetWeight(double&, double&, double&, int&) {
    return 5;
}
int ScalesVTA_Thread_Sbarco::PressT() {
    return 5;
}
int ScalesVTA_Thread_Sbarco::SetZero() {
    return 5;
}

int ScalesVTA_Thread_Sbarco::SetPrice(int /*price*/) {
    CAutoLockMutex hold(m_lock);
    return 5;
}

void ScalesVTA_Thread_Sbarco::StopReader() {
    m_bStop = true;
    // Every wait of the reader is one short step that looks at the flag, so it ends within a step or
    // two; it is joined rather than abandoned so that it never outlives the object it reads for.
    if (m_reader.joinable())
        m_reader.join();
}

void ScalesVTA_Thread_Sbarco::PauseUnlessStopped(int ms) {
    for (int waited = 0; waited < ms && !m_bStop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void ScalesVTA_Thread_Sbarco::ReadLoop() {
    constexpr std::size_t kFrame = textframes::kSbarcoFrame;
    std::uint8_t frame[kFrame];
    std::size_t held = 0;
    while (!m_bStop) {
        bool connected = false;
        {
            CAutoLockMutex hold(m_lock);
            connected = EnsureConnected() == 0;
        }
        if (!connected) {
            held = 0;
            PauseUnlessStopped(kPauseMs);
            continue;
        }
        int budget = kFrameBudgetMs;
        while (budget > 0 && held < kFrame && !m_bStop) {
            CAutoLockMutex hold(m_lock);
            int n = m_pLink->Read(frame + held, kFrame - held);
            if (n > 0) {
                held += static_cast<std::size_t>(n);
            } else {
                m_pLink->WaitReadable(kStepMs);
                budget -= kStepMs;
            }
        }
        if (m_bStop)
            break;
        if (held < kFrame) {
            held = 0;
            PauseUnlessStopped(kPauseMs);
            continue;
        }
        auto text = textframes::sbarcoEventText(frame, kFrame);
        if (!text) {
            // A frame read out of step: keep what follows its first LF as the start of the next frame,
            // so a stream that lost or gained a few bytes falls back into step with the next frame
            // instead of staying shifted for good.
            auto* lf = std::find(frame, frame + kFrame - 1, std::uint8_t{0x0A});
            held = lf == frame + kFrame - 1 ? 0 : static_cast<std::size_t>(frame + kFrame - (lf + 1));
            std::memmove(frame, lf + 1, held);
            continue;
        }
        held = 0;
        if (IScalesEventSink* sink = EventSink())
            sink->ExternalEvent("EventScales", "NewData", AnsiToUtf8(*text));
        PauseUnlessStopped(kPauseMs);
    }
    Disconnect();
}

#include "ScalesVN_220_Thread_v1107.h"

#include "BinaryFrames.h"
#include "CAutoLockMutex.h"
#include "FrameCollector.h"
#include "IScalesEventSink.h"
#include "ReaderEnd.h"

#include <chrono>
#include <string>
#include <thread>

namespace {
constexpr std::size_t kFrame = binaryframes::kVn220FrameSize;
constexpr int kFrameBudgetMs = 500;
constexpr int kPauseMs = 100;
constexpr int kCommandPauseMs = 150;
} // namespace

ScalesVN_220_Thread_v1107::~ScalesVN_220_Thread_v1107() {
    m_reader.Stop();
    CAutoLockMutex hold(m_lock);
    m_link->Close();
}

ScalesResult ScalesVN_220_Thread_v1107::OpenPort(const char* name, int baudRate, IScalesEventSink* sink) {
    // The previous reader must be gone before anything changes under it, and a new one must never run
    // beside it.
    m_reader.Stop();
    if (name == nullptr)
        return ScalesResult::LinkFailed;
    {
        CAutoLockMutex hold(m_lock);
        m_name = name;
        m_tcpPort = 0;
        m_baudRate = baudRate;
        m_eventSink = sink;
        ScalesResult opened = Connect();
        m_link->Close();
        if (opened != ScalesResult::Ok)
            return ScalesResult::LinkFailed;
    }
    return m_reader.Start([this] { ReadLoop(); }) ? ScalesResult::Ok : ScalesResult::Refused;
}

ScalesResult ScalesVN_220_Thread_v1107::OpenEthernetPort(const char* host, int tcpPort,
                                                         IScalesEventSink* sink) {
    m_reader.Stop();
    if (host == nullptr)
        return ScalesResult::LinkFailed;
    CAutoLockMutex hold(m_lock);
    m_name = host;
    m_baudRate = 0;
    m_tcpPort = tcpPort;
    m_eventSink = sink;
    return ScalesResult::Ok;
}

ScalesResult ScalesVN_220_Thread_v1107::Connect() {
    CAutoLockMutex hold(m_lock);
    if (m_link->OpenCom(m_name) != ScalesResult::Ok)
        return ScalesResult::LinkFailed;
    m_link->SetBaudRate(m_baudRate);
    m_link->SetParity(LineCode::NoParity);
    m_link->SetByteSize(8);
    m_link->SetStopBits(LineCode::OneStopBit);
    return ScalesResult::Ok;
}

ScalesResult ScalesVN_220_Thread_v1107::Disconnect() {
    // Not under the lock: the reader takes it again at once after every step, so a closer waiting for
    // it could wait for seconds. The flag alone ends the reader, which closes the link itself.
    m_reader.RequestStop();
    return ScalesResult::Ok;
}

int ScalesVN_220_Thread_v1107::GetLinkState() const {
    CAutoLockMutex hold(m_lock);
    return IScalesObject::GetLinkState();
}

ScalesResult ScalesVN_220_Thread_v1107::GetWeight(double&, double&, double&, int&) {
    return m_reader.Reading() ? ScalesResult::Refused : ScalesResult::LinkFailed;
}

ScalesResult ScalesVN_220_Thread_v1107::PressT() {
    return SendCommand('T');
}

ScalesResult ScalesVN_220_Thread_v1107::SetZero() {
    return SendCommand('0');
}

ScalesResult ScalesVN_220_Thread_v1107::SetPrice(int /*price*/) {
    CAutoLockMutex hold(m_lock);
    m_commandPending = true;
    return ScalesResult::Ok;
}

ScalesResult ScalesVN_220_Thread_v1107::SendCommand(std::uint8_t letter) {
    const std::uint8_t command[] = {0x3C, m_address, letter, 0x3E};
    int written = 0;
    {
        CAutoLockMutex hold(m_lock);
        // Right after OpenPort the reader may not have opened the port yet; while it runs, the port is
        // meant to be open, so the command opens it rather than fail.
        if (!m_reader.StopRequested() && GetLinkState() != IScalesLink::kLinkOpen)
            Connect();
        written = m_link->Write(command, sizeof command);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kCommandPauseMs));
    // The link is open only while the reader runs; a command that did not reach the scale is a failure,
    // not a tare done.
    return written == static_cast<int>(sizeof command) ? ScalesResult::Ok : ScalesResult::LinkFailed;
}

void ScalesVN_220_Thread_v1107::SendPendingCommand() {
    {
        CAutoLockMutex hold(m_lock);
        if (!m_commandPending)
            return;
        m_commandPending = false;
        const std::uint8_t command[] = {0x3C, m_address, 'A', 0x3E};
        m_link->Write(command, sizeof command);
    }
    m_reader.PauseUnlessStopped(kCommandPauseMs);
}

namespace {
// Whole by its ends; its digits are judged when it is decoded, so that a frame failing them is counted.
bool IsVn220Frame(const std::uint8_t* frame) {
    return frame[0] == 0x3C && frame[kFrame - 1] == 0x3E;
}
} // namespace

void ScalesVN_220_Thread_v1107::ReadLoop() {
    RunReaderLoop([this] { ReadFrames(); }, m_reader.EndedByFailure(), EventSink(), Num(), EventSource());
    CAutoLockMutex hold(m_lock);
    m_reader.RequestStop();
    m_link->Close();
}

void ScalesVN_220_Thread_v1107::ReadFrames() {
    // The scale sends faster than the pause after each event lets the reader take frames, so every
    // collection takes the newest whole frame waiting and lets the older ones go: an event always shows
    // what the scale shows now.
    StreamBuffer stream(kFrame, IsVn220Frame);
    const StreamReadHooks hooks{&m_lock, m_reader.StopFlag(), [this] {
                                    SendPendingCommand();
                                }};
    while (!m_reader.StopRequested()) {
        bool connected = false;
        {
            CAutoLockMutex hold(m_lock);
            connected = GetLinkState() == IScalesLink::kLinkOpen || Connect() == ScalesResult::Ok;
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
            continue;
        }
        auto decoded = binaryframes::decodeVn220(frame->data());
        if (decoded.verdict == binaryframes::PackedVerdict::BadEnds)
            continue;
        if (decoded.verdict == binaryframes::PackedVerdict::BadDigit) {
            // One damaged frame (or the scale's own error display) says nothing about the next one: the
            // stream is found in step again on the next whole frame.
            ++m_skippedFrames;
            continue;
        }
        if (IScalesEventSink* sink = EventSink())
            sink->NumberedEvent(Num(), EventSource(), "NewData",
                                std::to_string(static_cast<long long>(decoded.reading.weight)));
        m_reader.PauseUnlessStopped(kPauseMs);
    }
}

/*
 * Simulates a serial link to a scale on a virtual clock. Each write passes the request to the
 * SimProtocol, and its answer is queued in m_input for reads to drain. WaitReadable and Pause move
 * m_clock forward instead of sleeping. For a streaming protocol, ReleaseStream queues one frame
 * for every kStreamPeriodMs the clock has passed. Noise from AddNoise waits in m_noise and goes in
 * front of the next non-empty answer. Deliver applies Damage only to answers longer than one byte.
 */
#include "AnsweringLink.h"

#include <algorithm>

AnsweringLink::AnsweringLink(std::unique_ptr<SimProtocol> scale)
    : m_scale(std::move(scale)) {}

void AnsweringLink::SetDamage(Damage damage) {
    std::lock_guard lock(m_mutex);
    m_damage = std::move(damage);
}

void AnsweringLink::AddNoise(const Bytes& noise) {
    std::lock_guard lock(m_mutex);
    // A streaming scale has no next answer to wait for, so its noise joins the input at once.
    if (m_scale->Streams())
        m_input.insert(m_input.end(), noise.begin(), noise.end());
    else
        m_noise.insert(m_noise.end(), noise.begin(), noise.end());
}

std::chrono::milliseconds AnsweringLink::Elapsed() const {
    std::lock_guard lock(m_mutex);
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.time_since_epoch());
}

ScalesResult AnsweringLink::OpenCom(const std::string&) {
    std::lock_guard lock(m_mutex);
    m_open = true;
    return ScalesResult::Ok;
}

ScalesResult AnsweringLink::OpenTcp(const std::string&, int) {
    return OpenCom({});
}

void AnsweringLink::Close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
}

int AnsweringLink::Read(std::uint8_t* buffer, std::size_t count) {
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return 0;
    // Frames that fell due by the current clock are queued first, so a read after Pause sees them.
    ReleaseStream();
    const std::size_t n = std::min(count, m_input.size());
    std::copy_n(m_input.begin(), n, buffer);
    // Only what was copied is removed; a count beyond what is queued yields what there is, and 0
    // when empty.
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<long>(n));
    return static_cast<int>(n);
}

int AnsweringLink::Write(const std::uint8_t* buffer, std::size_t count) {
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return kWriteClosed;
    Bytes answer = m_scale->OnRequest(Bytes(buffer, buffer + count));
    // An empty answer means no reply, and any queued noise keeps waiting for one.
    if (!answer.empty()) {
        m_input.insert(m_input.end(), m_noise.begin(), m_noise.end());
        m_noise.clear();
        Deliver(std::move(answer));
    }
    return static_cast<int>(count);
}

int AnsweringLink::GetLinkState() const {
    std::lock_guard lock(m_mutex);
    return m_open ? kLinkOpen : kLinkClosed;
}

bool AnsweringLink::WaitReadable(int timeoutMs) {
    std::lock_guard lock(m_mutex);
    ReleaseStream();
    if (m_open && !m_input.empty())
        return true;
    // With nothing waiting, the clock jumps by the whole timeout, so a timeout costs no real time.
    // For example, with the clock at 250, the next frame due at 300 and a timeout of 100, the
    // clock moves to 350, the frame is released and the call returns true.
    m_clock += std::chrono::milliseconds(timeoutMs);
    ReleaseStream();
    return m_open && !m_input.empty();
}

std::chrono::steady_clock::time_point AnsweringLink::Now() const {
    std::lock_guard lock(m_mutex);
    return m_clock;
}

void AnsweringLink::Pause(int ms) {
    std::lock_guard lock(m_mutex);
    m_clock += std::chrono::milliseconds(ms);
}

void AnsweringLink::ReleaseStream() {
    if (!m_scale->Streams())
        return;
    // m_nextFrame starts at the clock's epoch, so the first frame is due at once. A jump from 0 to
    // 350 delivers the frames due at 0, 100, 200 and 300, and the next becomes due at 400.
    while (m_nextFrame <= m_clock) {
        Deliver(m_scale->NextFrame());
        m_nextFrame += std::chrono::milliseconds(kStreamPeriodMs);
    }
}

void AnsweringLink::Deliver(Bytes bytes) {
    // A one-byte answer is a handshake (the acknowledgement before a frame), not a reading.
    if (m_damage && bytes.size() > 1)
        m_damage(bytes);
    m_input.insert(m_input.end(), bytes.begin(), bytes.end());
}

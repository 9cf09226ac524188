#include "CHostEventLog.h"

void CHostEventLog::SetListener(std::function<void(const HostEvent&)> listener) {
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void CHostEventLog::Add(const HostEvent& event) {
    std::lock_guard lock(m_mutex);
    // Every event reaches the listener (the tool prints each one), whatever depth the add-in asked for;
    // only the memory of them is bounded.
    m_events.push_back(event);
    if (m_events.size() > m_kept)
        m_events.pop_front();
    ++m_arrivedCount;
    if (m_listener)
        m_listener(event);
    m_arrived.notify_all();
}

void CHostEventLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_arrivedCount = 0;
}

std::vector<HostEvent> CHostEventLog::Events() const {
    std::lock_guard lock(m_mutex);
    return {m_events.begin(), m_events.end()};
}

std::size_t CHostEventLog::Arrived() const {
    std::lock_guard lock(m_mutex);
    return m_arrivedCount;
}

std::vector<HostEvent> CHostEventLog::WaitForEvents(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, timeout, [&] { return m_arrivedCount >= count; });
    return {m_events.begin(), m_events.end()};
}

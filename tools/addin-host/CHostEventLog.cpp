#include "CHostEventLog.h"

void CHostEventLog::SetListener(std::function<void(const HostEvent&)> listener) {
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void CHostEventLog::Add(const HostEvent& event) {
    std::lock_guard lock(m_mutex);
    // Every event is kept, whatever depth the add-in asked for: a tool that drops readings would hide
    // exactly what a technician is looking for.
    m_events.push_back(event);
    if (m_listener)
        m_listener(event);
    m_arrived.notify_all();
}

void CHostEventLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

std::vector<HostEvent> CHostEventLog::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<HostEvent> CHostEventLog::WaitForEvents(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
    return m_events;
}

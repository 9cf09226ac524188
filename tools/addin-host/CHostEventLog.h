#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct HostEvent {
    std::string source;
    std::string message;
    std::string data;
};

// The newest events a host connection received, in order. A scale that streams raises events for as long
// as the host runs, so only the last `kept` stay in memory; Arrived() counts every one. Events may arrive
// from any thread; each is handed to an optional listener on the thread that raised it, one at a time.
class CHostEventLog {
public:
    static constexpr std::size_t kKeptEvents = 1000;

    explicit CHostEventLog(std::size_t kept = kKeptEvents)
        : m_kept(kept) {}

    void SetListener(std::function<void(const HostEvent&)> listener);
    void Add(const HostEvent& event);
    void Clear();
    std::vector<HostEvent> Events() const;
    std::size_t Arrived() const;
    // Waits until at least `count` events have arrived or the time is up; the events kept so far.
    std::vector<HostEvent> WaitForEvents(size_t count, std::chrono::milliseconds timeout) const;

private:
    const std::size_t m_kept;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::deque<HostEvent> m_events;
    std::size_t m_arrivedCount = 0;
    std::function<void(const HostEvent&)> m_listener;
};

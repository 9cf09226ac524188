#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct HostEvent {
    std::string source;
    std::string message;
    std::string data;
};

// The events a host connection received, kept in order. Events may arrive from any thread; each is
// handed to an optional listener on the thread that raised it, one at a time.
class CHostEventLog {
public:
    void SetListener(std::function<void(const HostEvent&)> listener);
    void Add(const HostEvent& event);
    void Clear();
    std::vector<HostEvent> Events() const;
    // Waits until at least `count` events have arrived or the time is up; the events so far.
    std::vector<HostEvent> WaitForEvents(size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<HostEvent> m_events;
    std::function<void(const HostEvent&)> m_listener;
};

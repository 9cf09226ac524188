#pragma once

#include <atomic>
#include <functional>
#include <thread>

// The reader thread of a scale that sends on its own. It is asked to stop by a flag that every short wait
// of its loop looks at, so it ends within a step or two, and it is joined rather than abandoned so that it
// never outlives the scale it reads for.
class ReaderThread {
public:
    ReaderThread() = default;
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;
    ~ReaderThread() { Stop(); }

    // Starts `loop` afresh (stop and failure flags cleared); false when the system gave no thread.
    bool Start(std::function<void()> loop);
    // Asks the loop to end without waiting for it.
    void RequestStop() { m_stop = true; }
    // Asks the loop to end and waits until it has.
    void Stop();

    bool StopRequested() const { return m_stop; }
    // For the stream reader's hooks, which end a wait once a stop was asked for.
    const std::atomic<bool>* StopFlag() const { return &m_stop; }
    bool Started() const { return m_thread.joinable(); }
    // Set by the loop when it ended by a failure rather than a stop.
    std::atomic<bool>& EndedByFailure() { return m_endedByFailure; }
    bool Reading() const { return Started() && !m_stop && !m_endedByFailure; }

    // Sleeps up to ms, returning early once a stop was asked for.
    void PauseUnlessStopped(int ms) const;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_endedByFailure{false};
    std::thread m_thread;
};

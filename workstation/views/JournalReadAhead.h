#pragma once

#include "data/JournalRows.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SqlDatabase;

// Reads a journal period a day at a time in a thread of its own, on a connection of its own, so that the
// next days' statements run while the window appends and paints the rows it already has. Each day is a
// statement of its own, so no read lock is held from one day to the next and another workstation's write
// waits at most for one day's read. Going away cancels the reading and waits for the day being read.
class JournalReadAhead {
public:
    using Clock = std::chrono::steady_clock;

    // What the window takes at once: the days read since it last took, in their order.
    struct Taken {
        std::vector<JournalRows> days;
        // Nothing more will come: every day is read, or reading stopped at a failure.
        bool finished = false;
        // Why reading stopped early; the rows of the day it stopped in are left out.
        std::exception_ptr failure;
    };

    // Reads the days from the first moment `from` to the last `to` (none when `to` is before `from`).
    JournalReadAhead(std::unique_ptr<SqlDatabase> connection, const QDateTime& from, const QDateTime& to);
    ~JournalReadAhead();
    JournalReadAhead(const JournalReadAhead&) = delete;
    JournalReadAhead& operator=(const JournalReadAhead&) = delete;

    // Blocks until a day is read or the reading has ended: at most one day's statement. The first rows
    // are shown at once this way.
    void waitForDay();
    // The days read until frameEnd (no later than the reading's end), so the window appends and repaints
    // once a frame rather than once a day, and answers the operator while a slow day is still being read.
    Taken take(Clock::time_point frameEnd);
    // Once the reading has finished: the connection, idle again, so the next reading starts without
    // connecting and preparing its statement anew. None after a failure, which may have broken it.
    std::unique_ptr<SqlDatabase> connectionWhenDone();

private:
    void readDays(QDateTime from, QDateTime to);
    // Under the lock: something is there to take.
    bool anythingReady() const { return !ready.empty() || finished; }

    std::mutex mutex;
    std::condition_variable dayRead;
    // Whole days, handed over without copying their rows while the lock is held.
    std::vector<JournalRows> ready;
    bool finished = false;
    bool cancelled = false;
    std::exception_ptr failure;
    // Used by the worker alone until it has been joined.
    std::unique_ptr<SqlDatabase> connection;
    // Started last, so it sees every member above built.
    std::thread worker;
};

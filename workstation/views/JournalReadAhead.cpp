/*
 * Reads a journal period day by day on a worker thread that the constructor starts, and hands each
 * day's rows to the window through a queue guarded by the mutex. The window waits for the first
 * day with waitForDay, then calls take once per frame for whatever has arrived. connectionWhenDone
 * joins the worker and returns the connection unless the read failed. The destructor cancels and
 * joins the worker.
 */
#include "JournalReadAhead.h"

#include "data/OperationsData.h"
#include "data/SqlDatabase.h"

JournalReadAhead::JournalReadAhead(std::unique_ptr<SqlDatabase> connection, const QDateTime& from,
                                   const QDateTime& to)
    : connection(std::move(connection))
    , worker(&JournalReadAhead::readDays, this, from, to) {}

JournalReadAhead::~JournalReadAhead() {
    {
        const std::lock_guard lock(mutex);
        // Cancelling is seen before the read starts and in the answer to each delivered day, so
        // the join below may still wait for the day being read.
        cancelled = true;
    }
    if (worker.joinable())
        worker.join();
}

void JournalReadAhead::waitForDay() {
    std::unique_lock lock(mutex);
    dayRead.wait(lock, [this] { return anythingReady(); });
}

JournalReadAhead::Taken JournalReadAhead::take(Clock::time_point frameEnd) {
    std::unique_lock lock(mutex);
    // Waits until frameEnd unless the read finishes sooner, then takes everything queued; the swap
    // leaves the queue empty for the worker.
    dayRead.wait_until(lock, frameEnd, [this] { return finished; });
    Taken taken;
    taken.days.swap(ready);
    taken.finished = finished;
    taken.failure = failure;
    return taken;
}

std::unique_ptr<SqlDatabase> JournalReadAhead::connectionWhenDone() {
    if (worker.joinable())
        worker.join();
    // After the join the worker no longer touches failure or the connection, so both are read
    // without the lock.
    return failure ? nullptr : std::move(connection);
}

void JournalReadAhead::readDays(QDateTime from, QDateTime to) {
    std::vector<std::pair<QDateTime, QDateTime>> days;
    // A period from day 1 10:00 to day 3 08:00 gives three parts: day 1 from 10:00 to
    // 23:59:59.999, day 2 whole, and day 3 from 00:00 to 08:00.
    for (QDate day = from.date(); day <= to.date(); day = day.addDays(1)) {
        // The day ends at its last millisecond, where the next one begins; the period's own bounds win.
        const bool lastDay = day == to.date();
        days.emplace_back(std::max(from, QDateTime(day, QTime(0, 0))),
                          lastDay ? to : QDateTime(day, QTime(23, 59, 59, 999)));
    }
    std::exception_ptr stoppedBy;
    size_t read = 0;
    const bool cancelledFirst = [this] {
        const std::lock_guard lock(mutex);
        return cancelled;
    }();
    if (!cancelledFirst && !days.empty()) {
        try {
            OperationsData::ReadJurnalPeriods(*connection, days, [&](JournalRows&& dayRows) {
                const std::lock_guard lock(mutex);
                ready.push_back(std::move(dayRows));
                // The last day comes together with the end, so a window that takes it knows at once that
                // it is all.
                finished = ++read == days.size();
                dayRead.notify_one();
                return !cancelled;
            });
        } catch (...) {
            stoppedBy = std::current_exception();
        }
    }
    // Whether the read ended, was cancelled or threw, finished is set and the waiter is woken, so
    // take stops waiting and learns of any failure.
    const std::lock_guard lock(mutex);
    finished = true;
    failure = stoppedBy;
    dayRead.notify_one();
}

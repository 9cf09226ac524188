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
    return failure ? nullptr : std::move(connection);
}

void JournalReadAhead::readDays(QDateTime from, QDateTime to) {
    std::exception_ptr stoppedBy;
    for (QDate day = from.date(); day <= to.date(); day = day.addDays(1)) {
        {
            const std::lock_guard lock(mutex);
            if (cancelled)
                break;
        }
        // The day ends at its last millisecond, where the next one begins; the period's own bounds win.
        const bool lastDay = day == to.date();
        const QDateTime dayFrom = std::max(from, QDateTime(day, QTime(0, 0)));
        const QDateTime dayTo = lastDay ? to : QDateTime(day, QTime(23, 59, 59, 999));
        JournalRows dayRows;
        try {
            OperationsData::ReadJurnal(*connection, dayRows, dayFrom, dayTo);
        } catch (...) {
            stoppedBy = std::current_exception();
            break;
        }
        const std::lock_guard lock(mutex);
        ready.push_back(std::move(dayRows));
        // The last day comes together with the end, so a window that takes it knows at once that it is all.
        finished = lastDay;
        dayRead.notify_one();
    }
    const std::lock_guard lock(mutex);
    finished = true;
    failure = stoppedBy;
    dayRead.notify_one();
}

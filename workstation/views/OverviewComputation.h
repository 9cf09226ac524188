#pragma once

#include "data/OverviewData.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

class SqlDatabase;

// Computes an overview in a thread of its own, on a connection of its own, so the window answers while
// the engine sums a month. Going away interrupts the statement where the engine can (a file) and waits
// for it to end.
class OverviewComputation {
public:
    OverviewComputation(std::unique_ptr<SqlDatabase> connection, const OverviewData::Query& query);
    ~OverviewComputation();
    OverviewComputation(const OverviewComputation&) = delete;
    OverviewComputation& operator=(const OverviewComputation&) = delete;

    // The figures and what the filters offer, read together so a good added meanwhile can be chosen.
    struct Result {
        OverviewData::Figures figures;
        OverviewData::Choices choices;
    };

    // Waits at most until the moment given; true once the figures or the failure are there.
    bool waitUntil(std::chrono::steady_clock::time_point until) const;
    // The figures, once finished; throws the computation's DbError instead when it failed.
    Result take();
    // Once finished: the connection, for the next computation. None after a failure, which may have
    // broken it.
    std::unique_ptr<SqlDatabase> connectionWhenDone();

private:
    std::unique_ptr<SqlDatabase> connection;
    std::atomic<bool> cancelled{false};
    bool failed = false;
    // Last, so it is waited for before the connection it uses goes.
    std::future<Result> result;
};

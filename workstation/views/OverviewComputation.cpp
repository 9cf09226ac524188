/*
 * Reads the filter choices and then the figures on a std::async thread, using the connection this
 * object owns. The destructor and connectionWhenDone both wait for that thread, and the progress
 * handler lets the destructor's cancelled flag interrupt a running statement.
 */
#include "OverviewComputation.h"

#include "data/SqlDatabase.h"

OverviewComputation::OverviewComputation(std::unique_ptr<SqlDatabase> connection,
                                         const OverviewData::Query& query)
    : connection(std::move(connection)) {
    SqlDatabase* db = this->connection.get();
    // The handler answers false once the destructor has set cancelled.
    db->setProgressHandler([this] { return !cancelled.load(); });
    result = std::async(std::launch::async, [db, query] {
        Result read;
        read.choices = OverviewData::readChoices(*db);
        read.figures = OverviewData::read(*db, query, read.choices);
        return read;
    });
}

OverviewComputation::~OverviewComputation() {
    cancelled = true;
    if (result.valid())
        result.wait();
}

bool OverviewComputation::waitUntil(std::chrono::steady_clock::time_point until) const {
    return !result.valid() || result.wait_until(until) == std::future_status::ready;
}

OverviewComputation::Result OverviewComputation::take() {
    try {
        // get can be called once only; a failure is remembered so connectionWhenDone hands nothing
        // back.
        return result.get();
    } catch (...) {
        failed = true;
        throw;
    }
}

std::unique_ptr<SqlDatabase> OverviewComputation::connectionWhenDone() {
    if (result.valid())
        result.wait();
    if (failed || !connection)
        return nullptr;
    // The handler captures this, so it is cleared before the connection outlives this object.
    connection->setProgressHandler({});
    return std::move(connection);
}

#pragma once

#include "IScalesEventSink.h"

#include <atomic>
#include <exception>
#include <string>

// Runs the loop of a scale's reader thread. A loop that ends by a failure instead of a stop sets `ended`
// and tells the host by an event (message "ReaderStopped", the failure as its data): a scale whose
// readings stopped coming must never look like a scale whose weight does not change. Reopening the scale
// starts a new reader.
template <typename Loop>
void RunReaderLoop(Loop loop, std::atomic<bool>& ended, IScalesEventSink* sink, const std::string& num,
                   const std::string& source) {
    std::string failure;
    try {
        loop();
        return;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }
    ended = true;
    if (sink == nullptr)
        return;
    try {
        sink->NumberedEvent(num, source, "ReaderStopped", failure);
    } catch (...) {
        // The host could not take the news either; GetWeight still tells it.
    }
}

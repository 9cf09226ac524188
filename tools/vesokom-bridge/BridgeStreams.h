#pragma once

#include "BridgeApi.h"
#include "DriverLibrary.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BridgeSocket;

// The scales someone listens to, weighed every poll interval while anyone does (the reader-thread types
// send their readings by themselves), and the listeners told of each change of weight, stability or state.
// Everything here runs on the network thread; only the weighing itself goes to the driver's thread, one at a
// time per scale, so a slow scale is never asked again before it answered.
class BridgeStreams {
public:
    BridgeStreams(boost::asio::io_context& io, DriverLibrary& driver, BridgeApi& api,
                  std::chrono::milliseconds poll);

    static constexpr std::size_t kMaxListeners = 256;
    std::size_t Listeners() const { return m_listeners; }

    // The listener gets the newest message of each scale at once (or after its first weighing).
    void Subscribe(const std::shared_ptr<BridgeSocket>& listener, const std::vector<BridgeScale>& scales);
    void Unsubscribe(const BridgeSocket* listener);
    // A reader-thread scale sent a reading (already handed to the BridgeApi): its listeners hear of it.
    void EventArrived(int num);

private:
    struct Watched {
        BridgeScale scale;
        std::vector<std::weak_ptr<BridgeSocket>> listeners;
        std::string change;  // of the last message sent
        std::string message; // the last message sent; empty when none is current
        bool weighing = false;
    };

    void Tick();
    void Weigh(Watched& watched);
    void Weighed(int num, const DriverLibrary::Reading& reading, std::chrono::system_clock::time_point taken);
    void Tell(Watched& watched, const BridgeApi::WeightMessage& message);
    // Tells the newest event reading of a reader-thread scale when it changed (also when it fell silent);
    // false when nothing was told.
    bool TellEventReading(Watched& watched);

    boost::asio::io_context& m_io;
    DriverLibrary& m_driver;
    BridgeApi& m_api;
    const std::chrono::milliseconds m_poll;
    boost::asio::steady_timer m_timer;
    bool m_ticking = false;
    std::map<int, Watched> m_watched;
    std::size_t m_listeners = 0;
};

/*
 * Keeps, for each scale number, the scale's listeners and the last message sent to them, and
 * pushes new readings to those listeners on the network thread. Polled scales are weighed through
 * the driver's job queue, and the answer is posted back to Weighed; reader-thread scales are read
 * from BridgeApi on each Tick and on EventArrived. Both paths end in Tell, which sends only when
 * the change text differs from the one last sent or nothing is cached. Tick re-arms its timer
 * while any scale has a listener and stops when none has; Subscribe starts it again.
 */
#include "BridgeStreams.h"

#include "BridgeSocket.h"

#include <boost/asio/post.hpp>

#include <algorithm>

namespace net = boost::asio;

BridgeStreams::BridgeStreams(net::io_context& io, DriverLibrary& driver, BridgeApi& api,
                             std::chrono::milliseconds poll)
    : m_io(io)
    , m_driver(driver)
    , m_api(api)
    , m_poll(poll)
    , m_timer(io) {}

void BridgeStreams::Subscribe(const std::shared_ptr<BridgeSocket>& listener,
                              const std::vector<BridgeScale>& scales) {
    // Counts subscriptions, once per call and not per scale, for Listeners() and its kMaxListeners
    // bound.
    ++m_listeners;
    for (const BridgeScale& scale : scales) {
        // The first listener of a scale creates its entry.
        Watched& watched = m_watched[scale.num];
        watched.scale = scale;
        watched.listeners.push_back(listener);
        // TellEventReading returns false only when a message is already cached, so the fallback
        // Send never sends an empty message.
        if (BridgeApi::WeighsByEvents(scale.type)) {
            // (A change goes to every listener, this one included.)
            if (!TellEventReading(watched))
                listener->Send(watched.message);
        } else if (!watched.message.empty()) {
            // A weighing already under way needs nothing more: the listener is in the list before
            // its answer arrives through Tell.
            listener->Send(watched.message);
        } else if (!watched.weighing) {
            Weigh(watched);
        }
    }
    if (!m_ticking) {
        m_ticking = true;
        Tick();
    }
}

// Compares the raw pointer. Entries whose socket is already gone are dropped in the same pass.
void BridgeStreams::Unsubscribe(const BridgeSocket* listener) {
    --m_listeners;
    for (auto& [num, watched] : m_watched)
        std::erase_if(watched.listeners, [&](const std::weak_ptr<BridgeSocket>& weak) {
            const auto held = weak.lock();
            return !held || held.get() == listener;
        });
}

void BridgeStreams::Tick() {
    bool anyone = false;
    // Expired listeners are pruned here, so a socket destroyed without Unsubscribe stops keeping
    // its scale weighed.
    for (auto& [num, watched] : m_watched) {
        std::erase_if(watched.listeners,
                      [](const std::weak_ptr<BridgeSocket>& weak) { return weak.expired(); });
        if (watched.listeners.empty()) {
            // Nobody listens: the scale rests, and a later listener gets a fresh reading, not this one.
            watched.message.clear();
            watched.change.clear();
            continue;
        }
        anyone = true;
        if (BridgeApi::WeighsByEvents(watched.scale.type))
            TellEventReading(watched);
        else if (!watched.weighing)
            Weigh(watched);
    }
    // With no listener left the timer is not re-armed, and m_ticking lets the next Subscribe
    // restart the loop.
    if (!anyone) {
        m_ticking = false;
        return;
    }
    m_timer.expires_after(m_poll);
    // An error, such as a cancelled wait, ends the loop without another Tick.
    m_timer.async_wait([this](const boost::system::error_code& ec) {
        if (!ec)
            Tick();
    });
}

void BridgeStreams::Weigh(Watched& watched) {
    // Set before submitting, so Tick and Subscribe do not queue a second weighing of the same
    // scale.
    watched.weighing = true;
    const int num = watched.scale.num;
    // The job captures the scale number rather than the entry and runs on the driver's thread. Its
    // time stamp is taken there, right after the reading.
    const bool queued = m_driver.Submit(
        [this, num](DriverLibrary& driver) {
            const DriverLibrary::Reading reading = driver.Weigh(num);
            const auto taken = std::chrono::system_clock::now();
            net::post(m_io, [this, num, reading, taken] { Weighed(num, reading, taken); });
        },
        BridgeApi::kMaxDriverQueue);
    // A full driver queue is not an error: the flag is cleared so the next Tick tries again.
    if (!queued)
        watched.weighing = false;
}

void BridgeStreams::Weighed(int num, const DriverLibrary::Reading& reading,
                            std::chrono::system_clock::time_point taken) {
    Watched& watched = m_watched[num];
    watched.weighing = false;
    const BridgeApi::WeightMessage message = m_api.Weighed(watched.scale, reading, taken);
    // The same change text is not sent twice. A cache cleared by Tick while nobody listened lets
    // the same reading go out again to a new listener.
    if (message.change == watched.change && !watched.message.empty())
        return;
    Tell(watched, message);
}

void BridgeStreams::EventArrived(int num) {
    // Uses find, so events for scales nobody has watched create no entries.
    const auto found = m_watched.find(num);
    if (found != m_watched.end() && !found->second.listeners.empty())
        TellEventReading(found->second);
}

bool BridgeStreams::TellEventReading(Watched& watched) {
    const BridgeApi::WeightMessage message = m_api.EventReading(watched.scale);
    if (message.change == watched.change && !watched.message.empty())
        return false;
    Tell(watched, message);
    return true;
}

void BridgeStreams::Tell(Watched& watched, const BridgeApi::WeightMessage& message) {
    // The cache is updated before sending, so a listener subscribing later gets this message.
    watched.change = message.change;
    watched.message = message.body;
    for (const auto& weak : watched.listeners)
        if (const auto listener = weak.lock())
            listener->Send(message.body);
}

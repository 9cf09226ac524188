#pragma once

#include "BridgeScales.h"
#include "DriverLibrary.h"

#include <boost/beast/http.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the bridge answers to one HTTP request, apart from the network: the gate every request passes
// (Host, Origin, token), the routes, and the JSON of each answer. Answers that need the driver come back
// as work for the driver's thread, which builds the answer there.
class BridgeApi {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;
    using DriverWork = std::function<Response(DriverLibrary&)>;

    struct Config {
        std::string listenAddress;
        std::string token; // empty: none asked for
        std::vector<std::string> allowedOrigins;
        std::string driverVersion;
        std::vector<BridgeScale> scales;
    };

    struct Outcome {
        Outcome() = default;
        Outcome(std::optional<Response> answer, DriverWork work = {})
            : now(std::move(answer))
            , later(std::move(work)) {}

        std::optional<Response> now;
        DriverWork later;                               // set when the answer needs the driver
        std::optional<std::vector<BridgeScale>> stream; // set for a WebSocket of these scales
        std::string protocol;                           // the subprotocol the WebSocket's answer names
    };

    // A scale's reading as the clients see it, and what of it counts as a change for a stream.
    struct WeightMessage {
        std::string body;
        std::string state;
        std::string change;
    };
    // Also remembers the state for the scale list.
    WeightMessage Weighed(const BridgeScale& scale, const DriverLibrary::Reading& reading,
                          std::chrono::system_clock::time_point taken);
    // The reader-thread types send their readings by themselves, as events; a weighing cannot get them.
    static bool WeighsByEvents(int type);
    // An event of such a scale (from the driver's reader thread): "NewData" with the reading's text, or
    // "ReaderStopped" when its reader gave up.
    void EventArrived(int num, const std::string& message, const std::string& data,
                      std::chrono::system_clock::time_point when);
    // The newest reading such a scale sent; one that has sent nothing for kEventSilence does not answer.
    WeightMessage EventReading(const BridgeScale& scale);
    // A streaming scale sends several readings a second; a second or two without one means it is gone.
    static constexpr std::chrono::milliseconds kEventSilence{2000};

    // A request for the driver waits behind at most this many others; more means clients ask faster
    // than the scales answer, and waiting longer would only hand out old readings.
    static constexpr std::size_t kMaxDriverQueue = 64;

    explicit BridgeApi(Config config);

    // Before the first request.
    void SetListenPort(unsigned short port) { m_listenPort = port; }
    Outcome Handle(const Request& request);
    // A refusal in the bridge's JSON form, also for faults found before a request was whole.
    static Response Error(boost::beast::http::status status, const std::string& text, unsigned version = 11);

private:
    bool HostAllowed(const Request& request) const;
    // The Origin header names this bridge itself (its page) or an allowed origin.
    bool OriginAllowed(const std::string& origin, const Request& request) const;
    bool TokenPresented(const Request& request) const;
    const BridgeScale* FindScale(const std::string& numText) const;
    Response Json(boost::beast::http::status status, const std::string& body, const Request& request) const;
    Outcome Route(const Request& request);
    Outcome Weight(const BridgeScale& scale, const Request& request);
    Outcome Stream(std::vector<BridgeScale> scales, const Request& request);
    Outcome Command(const BridgeScale& scale, const std::string& command, const Request& request);
    void RememberState(int num, const std::string& state);
    std::string StateOf(int num);

    const Config m_config;
    unsigned short m_listenPort = 0;
    std::mutex m_statesMutex;
    std::map<int, std::string> m_states; // the state of each scale's last weighing
    struct EventState {
        std::string message; // of the newest event
        std::string data;
        std::chrono::system_clock::time_point when;
    };
    std::map<int, EventState> m_events; // under m_statesMutex
};

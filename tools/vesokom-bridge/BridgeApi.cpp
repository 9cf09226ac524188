/*
 * Answers the bridge's HTTP requests. Handle checks the Host and Origin headers, answers CORS
 * preflights and the page without a token, checks the token, and passes the rest to Route, which
 * dispatches by path. An Outcome carries a ready response, or a function to run later against a
 * DriverLibrary, or the scales of a WebSocket stream with the subprotocol to answer. Types 5 and
 * 15 are weighed from the last event stored by EventArrived, the others through the driver via
 * Weighed. m_states and m_events are shared under m_statesMutex.
 */
#include "BridgeApi.h"

#include "BridgePage.h"

#include <nlohmann/json.hpp>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace http = boost::beast::http;
using nlohmann::json;

namespace {

// Types whose weight the driver gives in thousandths (grams for a scale showing kilograms); the others
// give the number as the scale shows it, in kilograms.
bool WeighsInThousandths(int type) {
    // Any type not listed, including an unknown one, counts as thousandths.
    switch (type) {
    case 3:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        return false;
    default:
        return true;
    }
}

// The types whose readings carry a price and a sum.
bool HasPrice(int type) {
    return type == 13 || type == 14 || type == 17 || type == 20;
}

// Driver results 3 and 7 both read as no-answer; any result not listed gives unknown.
std::string StateOfResult(int result) {
    switch (result) {
    case 0:
        return "ok";
    case 1:
        return "disconnected";
    case 3:
    case 7:
        return "no-answer";
    default:
        return "unknown";
    }
}

std::string IsoTime(std::chrono::system_clock::time_point when) {
    // Milliseconds are kept apart from whole seconds: a count of 61234 ms gives second 61 and the
    // suffix ".234Z".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime returns the length it wrote, so the milliseconds and Z go right after the seconds.
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
    return text;
}

// A reading as every answer and stream message shows it; `stable` is null where the scale does not say.
std::string ReadingBody(int num, double weight, const json& stable, const json& price, const json& sum,
                        std::chrono::system_clock::time_point taken) {
    // The age is counted from taken to now, and held at 0 if taken lies in the future.
    const auto age =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - taken);
    return json{{"num", num},
                {"weight", weight},
                {"unit", "kg"},
                {"stable", stable},
                {"price", price},
                {"sum", sum},
                {"time", IsoTime(taken)},
                {"age_ms", std::max<long long>(0, age.count())},
                {"state", "ok"}}
        .dump();
}

// A type 15 scale's fields as it shows them, each closed by ';': weight;price;cost; (kilograms, money).
std::optional<std::vector<double>> DisplayedFields(const std::string& data) {
    // Each field must be a number followed only by spaces; an empty or other field rejects the
    // whole text. Text after the last ';' is ignored, and a text with no ';' gives null.
    // "1.234;5.00;6.17;" gives three numbers, and "1.2x;" gives null.
    std::vector<double> fields;
    std::size_t start = 0;
    for (std::size_t end = data.find(';'); end != std::string::npos; end = data.find(';', start)) {
        const std::string field = data.substr(start, end - start);
        char* parsed = nullptr;
        const double value = std::strtod(field.c_str(), &parsed);
        if (parsed == field.c_str() ||
            std::string_view(parsed).find_first_not_of(' ') != std::string_view::npos ||
            !std::isfinite(value))
            return std::nullopt;
        fields.push_back(value);
        start = end + 1;
    }
    if (fields.empty())
        return std::nullopt;
    return fields;
}

// Compares without stopping at the first difference, so the time taken tells nothing of the token.
bool SameSecret(const std::string& a, const std::string& b) {
    // A length difference already sets a bit, but the loop still runs the full length of a. b is
    // indexed modulo its length so a longer a never reads past it, and an empty b never matches.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i % (b.empty() ? 1 : b.size())]);
    return difference == 0 && !b.empty();
}

std::string Lower(std::string text) {
    // Cast to unsigned char because std::tolower is undefined for negative char values other than
    // EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

BridgeApi::BridgeApi(Config config)
    : m_config(std::move(config)) {}

// Unlike Json it sets no CORS headers and no keep-alive. The replace handler turns bytes in text
// that are not UTF-8 into replacement characters instead of throwing.
BridgeApi::Response BridgeApi::Error(http::status status, const std::string& text, unsigned version) {
    Response response(status, version);
    response.set(http::field::content_type, "application/json; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.body() = json{{"error", text}}.dump(-1, ' ', false, json::error_handler_t::replace);
    response.prepare_payload();
    return response;
}

BridgeApi::Response BridgeApi::Json(http::status status, const std::string& body,
                                    const Request& request) const {
    Response response(status, request.version());
    response.set(http::field::content_type, "application/json; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    // Any Origin is echoed here, since Handle has already refused origins that OriginAllowed
    // rejects. Vary keeps caches from giving one origin's answer to another.
    const auto origin = request.find(http::field::origin);
    if (origin != request.end()) {
        response.set(http::field::access_control_allow_origin, origin->value());
        response.set(http::field::vary, "Origin");
    }
    response.keep_alive(request.keep_alive());
    response.body() = body;
    response.prepare_payload();
    return response;
}

bool BridgeApi::HostAllowed(const Request& request) const {
    const auto field = request.find(http::field::host);
    if (field == request.end())
        return false;
    // The host is lowercased and split at the last ':' only when it lies after any ']'.
    // "[::1]:8080" gives "[::1]" and port "8080", while "[::1]" keeps its colons. A Host with no
    // port passes whatever port is being listened on.
    std::string host = Lower(std::string(field->value()));
    std::string port;
    const auto bracket = host.rfind(']');
    const auto colon = host.rfind(':');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    if (!port.empty() && port != std::to_string(m_listenPort))
        return false;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // A browser fooled into naming this port under another name (DNS rebinding) sends that name here.
    return host == "localhost" || host == "127.0.0.1" || host == "::1" ||
           host == Lower(m_config.listenAddress);
}

bool BridgeApi::OriginAllowed(const std::string& origin, const Request& request) const {
    if (origin == "http://" + std::string(request[http::field::host]))
        return true;
    for (const std::string& allowed : m_config.allowedOrigins)
        if (origin == allowed)
            return true;
    return false;
}

bool BridgeApi::TokenPresented(const Request& request) const {
    // An empty configured token turns the check off.
    if (m_config.token.empty())
        return true;
    const std::string authorization(request[http::field::authorization]);
    const std::string scheme = "Bearer ";
    // The scheme is compared without regard to case, and the token itself exactly.
    if (boost::algorithm::istarts_with(authorization, scheme) &&
        SameSecret(authorization.substr(scheme.size()), m_config.token))
        return true;
    // Browsers cannot set headers on a WebSocket; a token offered as a subprotocol is the usual way.
    const std::string protocols(request[http::field::sec_websocket_protocol]);
    std::size_t start = 0;
    // The header is split at commas with spaces trimmed, so "chat, abc" tries "chat" and "abc". An
    // absent header still gives one empty item, which SameSecret rejects.
    while (start <= protocols.size()) {
        std::size_t end = protocols.find(',', start);
        if (end == std::string::npos)
            end = protocols.size();
        std::string item = protocols.substr(start, end - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (SameSecret(item, m_config.token))
            return true;
        start = end + 1;
    }
    return false;
}

const BridgeScale* BridgeApi::FindScale(const std::string& numText) const {
    // The text must equal a scale's number as to_string writes it, so "01" or "+1" match no scale.
    // A text of more than 11 characters cannot match, as a 32-bit int has at most 11.
    if (numText.empty() || numText.size() > 11)
        return nullptr;
    for (const BridgeScale& scale : m_config.scales)
        if (std::to_string(scale.num) == numText)
            return &scale;
    return nullptr;
}

void BridgeApi::RememberState(int num, const std::string& state) {
    std::lock_guard lock(m_statesMutex);
    m_states[num] = state;
}

std::string BridgeApi::StateOf(int num) {
    std::lock_guard lock(m_statesMutex);
    const auto found = m_states.find(num);
    // A scale never weighed or commanded reads unknown.
    return found == m_states.end() ? "unknown" : found->second;
}

BridgeApi::Outcome BridgeApi::Handle(const Request& request) {
    const unsigned version = request.version();
    // Host is checked first, before Origin, the preflight and the page, so every answer needs an
    // allowed Host.
    if (!HostAllowed(request))
        return {Error(http::status::forbidden, "the Host header names no address of this bridge", version),
                {}};
    const auto originField = request.find(http::field::origin);
    if (originField != request.end() && !OriginAllowed(std::string(originField->value()), request))
        return {Error(http::status::forbidden, "this origin is not allowed", version), {}};
    if (request.method() == http::verb::options) {
        // A browser's preflight carries no token; it only learns what a real request may send.
        Response response = Json(http::status::no_content, "", request);
        response.set(http::field::access_control_allow_methods, "GET, POST");
        response.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
        response.set(http::field::access_control_max_age, "600");
        response.prepare_payload();
        return {response, {}};
    }
    // The page holds no secret; it asks for the token itself when the bridge wants one.
    if (request.method() == http::verb::get && request.target() == "/") {
        Response page(http::status::ok, request.version());
        page.set(http::field::content_type, "text/html; charset=utf-8");
        page.set(http::field::cache_control, "no-store");
        page.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                 "connect-src 'self' ws: wss:; frame-ancestors 'none'");
        page.set("X-Content-Type-Options", "nosniff");
        page.keep_alive(request.keep_alive());
        page.body() = std::string(BridgePageHtml());
        page.prepare_payload();
        return {page};
    }
    if (!TokenPresented(request)) {
        Response response = Error(http::status::unauthorized, "a valid token is needed", version);
        response.set(http::field::www_authenticate, "Bearer");
        return {response, {}};
    }
    return Route(request);
}

BridgeApi::Outcome BridgeApi::Route(const Request& request) {
    std::string path(request.target());
    path = path.substr(0, path.find('?'));
    const std::string prefix = "/api/v1/scales/";
    const bool get = request.method() == http::verb::get;
    const bool post = request.method() == http::verb::post;
    if (path == "/api/v1/health") {
        if (!get)
            return {Error(http::status::method_not_allowed, "use GET", request.version()), {}};
        const json body{
            {"status", "ok"}, {"driver", m_config.driverVersion}, {"scales", m_config.scales.size()}};
        return {Json(http::status::ok, body.dump(), request), {}};
    }
    if (path == "/api/v1/scales") {
        if (!get)
            return {Error(http::status::method_not_allowed, "use GET", request.version()), {}};
        json list = json::array();
        for (const BridgeScale& scale : m_config.scales)
            list.push_back({{"num", scale.num},
                            {"type", scale.type},
                            {"port", scale.port},
                            {"state", StateOf(scale.num)}});
        // The replace handler keeps a port name that is not UTF-8 from making dump throw.
        return {Json(http::status::ok, list.dump(-1, ' ', false, json::error_handler_t::replace), request),
                {}};
    }
    if (path == "/api/v1/stream")
        return get ? Stream(m_config.scales, request)
                   : Outcome{Error(http::status::method_not_allowed, "use GET", request.version())};
    if (path.rfind(prefix, 0) == 0) {
        const std::string rest = path.substr(prefix.size());
        const auto slash = rest.find('/');
        // Paths take the form /api/v1/scales/{num}/{action}. A path without a second slash, or
        // with an action not listed such as "weight/x", ends in no such resource.
        if (slash != std::string::npos) {
            const BridgeScale* scale = FindScale(rest.substr(0, slash));
            const std::string action = rest.substr(slash + 1);
            const bool known = action == "weight" || action == "stream" || action == "tare" ||
                               action == "zero" || action == "price";
            // For a known action an unknown number gives not found, so from here scale is non-null
            // for every known action.
            if (known && scale == nullptr)
                return {Error(http::status::not_found, "no scale with this number", request.version()), {}};
            if (action == "stream")
                return get ? Stream({*scale}, request)
                           : Outcome{Error(http::status::method_not_allowed, "use GET", request.version())};
            if (action == "weight")
                return get ? Weight(*scale, request)
                           : Outcome{Error(http::status::method_not_allowed, "use GET", request.version()),
                                     {}};
            if (known)
                return post ? Command(*scale, action, request)
                            : Outcome{Error(http::status::method_not_allowed, "use POST", request.version()),
                                      {}};
        }
    }
    return {Error(http::status::not_found, "no such resource", request.version()), {}};
}

BridgeApi::Outcome BridgeApi::Weight(const BridgeScale& scale, const Request& request) {
    if (WeighsByEvents(scale.type)) {
        const WeightMessage message = EventReading(scale);
        return {Json(message.state == "ok" ? http::status::ok : http::status::service_unavailable,
                     message.body, request),
                {}};
    }
    // The driver is called later by running this function. scale and request are captured by copy,
    // but this must still be alive then.
    return {std::nullopt, [this, scale, request](DriverLibrary& driver) {
                const DriverLibrary::Reading reading = driver.Weigh(scale.num);
                // Result 8 answers not found and, unlike the failures Weighed handles, leaves the
                // remembered state as it was.
                if (reading.result == 8)
                    return Error(http::status::not_found, "the driver has no scale with this number",
                                 request.version());
                const WeightMessage message = Weighed(scale, reading, std::chrono::system_clock::now());
                return Json(reading.result == 0 ? http::status::ok : http::status::service_unavailable,
                            message.body, request);
            }};
}

BridgeApi::Outcome BridgeApi::Stream(std::vector<BridgeScale> scales, const Request& request) {
    // A plain GET here gets 426.
    if (!boost::beast::websocket::is_upgrade(request))
        return {Error(http::status::upgrade_required, "this is a WebSocket", request.version())};
    Outcome outcome;
    // With a token set and no Authorization header, TokenPresented can only have passed through a
    // subprotocol equal to the token, so that token is the one echoed back.
    outcome.stream = std::move(scales);
    // A browser sends the token as a subprotocol and accepts the answer only if one offered comes back.
    if (!m_config.token.empty() && request.find(http::field::authorization) == request.end())
        outcome.protocol = m_config.token;
    return outcome;
}

BridgeApi::WeightMessage BridgeApi::Weighed(const BridgeScale& scale, const DriverLibrary::Reading& reading,
                                            std::chrono::system_clock::time_point taken) {
    WeightMessage message;
    message.state = StateOfResult(reading.result);
    RememberState(scale.num, message.state);
    if (reading.result != 0) {
        message.body = json{{"error", message.state == "disconnected" ? "the scale's port cannot be opened"
                                                                      : "the scale does not answer"},
                            {"num", scale.num},
                            {"state", message.state}}
                           .dump();
        message.change = message.state;
        return message;
    }
    // Divided, not multiplied by 0.001: 1001 / 1000.0 is the double nearest 1.001, so the JSON says 1.001.
    const double weight = WeighsInThousandths(scale.type) ? reading.weight / 1000.0 : reading.weight;
    const bool priced = HasPrice(scale.type);
    // Price and sum are null for types HasPrice leaves out, even if the driver filled them.
    message.body =
        ReadingBody(scale.num, weight, reading.stable, priced ? json(reading.price) : json(nullptr),
                    priced ? json(reading.cost) : json(nullptr), taken);
    // change is the state text on failure, and [weight, stable] as JSON on success. It holds no
    // time, so readings that differ only in time give the same change.
    message.change = json{weight, reading.stable}.dump();
    return message;
}

void BridgeApi::EventArrived(int num, const std::string& message, const std::string& data,
                             std::chrono::system_clock::time_point when) {
    // Only the last event of each scale is kept, under the same mutex as the states.
    std::lock_guard lock(m_statesMutex);
    m_events[num] = EventState{message, data, when};
}

BridgeApi::WeightMessage BridgeApi::EventReading(const BridgeScale& scale) {
    std::optional<EventState> event;
    {
        // The event is copied under the lock, so parsing runs without holding it.
        std::lock_guard lock(m_statesMutex);
        const auto found = m_events.find(scale.num);
        if (found != m_events.end())
            event = found->second;
    }
    const auto now = std::chrono::system_clock::now();
    std::optional<std::vector<double>> fields;
    std::string why;
    // A missing event and one older than kEventSilence both count as no answer.
    if (!event || now - event->when > kEventSilence) {
        why = "the scale has sent no reading for " + std::to_string(kEventSilence.count()) + " ms";
    } else if (event->message != "NewData") {
        why = "the scale's reader stopped: " + event->data;
    } else {
        // Type 5 sends thousandths as a whole number, type 15 its displayed fields.
        fields = scale.type == 15 ? DisplayedFields(event->data) : DisplayedFields(event->data + ";");
        if (!fields)
            why = "the scale sent a reading that is no number";
    }
    WeightMessage message;
    if (!fields) {
        message.state = "no-answer";
        message.change = message.state;
        message.body = json{{"error", why}, {"num", scale.num}, {"state", message.state}}.dump(
            -1, ' ', false, json::error_handler_t::replace);
    } else {
        const std::vector<double>& f = *fields;
        const double weight = WeighsInThousandths(scale.type) ? f[0] / 1000.0 : f[0];
        // Price and sum are shown only when at least three fields came. Event readings never state
        // stability, and their time and age are those of the event.
        const bool priced = f.size() >= 3;
        message.state = "ok";
        message.body = ReadingBody(scale.num, weight, nullptr, priced ? json(f[1]) : json(nullptr),
                                   priced ? json(f[2]) : json(nullptr), event->when);
        // Here the change is weight and price, not stability.
        message.change = json{weight, priced ? json(f[1]) : json(nullptr)}.dump();
    }
    RememberState(scale.num, message.state);
    return message;
}

bool BridgeApi::WeighsByEvents(int type) {
    return type == 5 || type == 15;
}

BridgeApi::Outcome BridgeApi::Command(const BridgeScale& scale, const std::string& command,
                                      const Request& request) {
    int hundredths = 0;
    if (command == "price") {
        // Parsed without exceptions, so bad JSON gives a discarded value, which is no object and
        // also gets 400.
        const json body = json::parse(request.body(), nullptr, false);
        if (!body.is_object() || !body.contains("price") || !body["price"].is_number())
            return {
                Error(http::status::bad_request, "the body must be {\"price\": <number>}", request.version()),
                {}};
        const double price = body["price"].get<double>();
        // The upper bound times 100 is 2147483647, the largest 32-bit int, so the cast below
        // cannot overflow.
        if (!std::isfinite(price) || price < 0 || price > 21474836.47)
            return {Error(http::status::bad_request, "the price must be between 0 and 21474836.47",
                          request.version()),
                    {}};
        // Rounded, not truncated, so 12.34, whose product with 100 may fall just under 1234, sends
        // 1234.
        hundredths = static_cast<int>(std::llround(price * 100));
    }
    return {
        std::nullopt, [this, scale, command, hundredths, request](DriverLibrary& driver) {
            // Only known actions reach here, so anything other than tare and zero is price.
            const int result = command == "tare"   ? driver.Tare(scale.num)
                               : command == "zero" ? driver.Zero(scale.num)
                                                   : driver.SetPrice(scale.num, hundredths);
            // Success and result 5 leave the remembered state unchanged; any other result records
            // its state.
            if (result == 0)
                return Json(http::status::ok, json{{"num", scale.num}, {"result", "done"}}.dump(), request);
            if (result == 5)
                return Error(http::status::conflict, "this scale type has no " + command + " command",
                             request.version());
            const std::string state = StateOfResult(result);
            RememberState(scale.num, state);
            return Json(
                http::status::service_unavailable,
                json{{"error", "the scale did not take the command"}, {"num", scale.num}, {"state", state}}
                    .dump(),
                request);
        }};
}

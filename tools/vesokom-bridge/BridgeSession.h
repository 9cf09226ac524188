#pragma once

#include "BridgeApi.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>

class BridgeServer;

// One client connection: reads a request within the size limits, answers it (through the driver's
// thread when it needs the scale), and reads the next while the client keeps the connection. Any fault
// in the request is answered with its status and ends the connection.
class BridgeSession : public std::enable_shared_from_this<BridgeSession> {
public:
    BridgeSession(boost::asio::ip::tcp::socket socket, BridgeServer& server);
    ~BridgeSession();

    void Start();
    // Waiting for the client's next request, and since when.
    bool Idle() const { return m_idle; }
    std::chrono::steady_clock::time_point IdleSince() const { return m_idleSince; }
    // Closes the connection; its pending read ends the session.
    void Drop();

private:
    void Read();
    void OnRead(boost::beast::error_code ec);
    void Answer(BridgeApi::Response response, bool close);

    boost::beast::tcp_stream m_stream;
    BridgeServer& m_server;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::shared_ptr<BridgeApi::Response> m_response;
    bool m_idle = false;
    std::chrono::steady_clock::time_point m_idleSince;
};

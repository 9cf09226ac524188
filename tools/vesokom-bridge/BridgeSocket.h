#pragma once

#include "BridgeApi.h"

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class BridgeStreams;

// One WebSocket client of a stream. It only listens: what it sends is read and dropped (a large
// message ends it). Messages wait in a short queue; a client that falls behind loses the oldest ones,
// as only the newest reading matters, and one that stops reading altogether is closed by the pings
// it no longer answers.
class BridgeSocket : public std::enable_shared_from_this<BridgeSocket> {
public:
    BridgeSocket(boost::asio::ip::tcp::socket socket, BridgeStreams& streams);

    void Accept(const BridgeApi::Request& request, const std::string& protocol,
                std::vector<BridgeScale> scales);
    // On the network thread.
    void Send(const std::string& message);

private:
    void OnAccept(boost::beast::error_code ec, std::vector<BridgeScale> scales);
    void Read();
    void Write();
    void End();

    boost::beast::websocket::stream<boost::beast::tcp_stream> m_ws;
    BridgeStreams& m_streams;
    boost::beast::flat_buffer m_incoming;
    std::deque<std::string> m_queue;
    bool m_writing = false;
    bool m_ended = false;
};

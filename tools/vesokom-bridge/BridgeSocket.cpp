/*
 * Serves one WebSocket stream. Accept performs the handshake with WebSocket timeouts and echoes
 * the chosen subprotocol. OnAccept then subscribes the socket to BridgeStreams for its scales and
 * starts reading, only to notice pings, closes and errors. Send keeps at most 16 outgoing
 * messages, with one write in flight. End unsubscribes and closes the socket at most once, after
 * either a read or a write fails.
 */
#include "BridgeSocket.h"

#include "BridgeStreams.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

namespace {

constexpr std::size_t kMaxQueued = 16;
constexpr std::size_t kMaxIncoming = 4096;

} // namespace

BridgeSocket::BridgeSocket(net::ip::tcp::socket socket, BridgeStreams& streams)
    : m_ws(std::move(socket))
    , m_streams(streams) {}

void BridgeSocket::Accept(const BridgeApi::Request& request, const std::string& protocol,
                          std::vector<BridgeScale> scales) {
    // The WebSocket timeouts below take over from the TCP stream's timer, which would otherwise
    // cut the stream off.
    beast::get_lowest_layer(m_ws).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(10);
    timeout.idle_timeout = std::chrono::seconds(30);
    timeout.keep_alive_pings = true;
    m_ws.set_option(timeout);
    m_ws.read_message_max(kMaxIncoming);
    m_ws.set_option(websocket::stream_base::decorator([protocol](websocket::response_type& response) {
        if (!protocol.empty())
            response.set(beast::http::field::sec_websocket_protocol, protocol);
    }));
    // A failed handshake never subscribes; the socket is freed when its last reference goes.
    m_ws.async_accept(request, [self = shared_from_this(), scales = std::move(scales)](
                                   beast::error_code ec) mutable { self->OnAccept(ec, std::move(scales)); });
}

void BridgeSocket::OnAccept(beast::error_code ec, std::vector<BridgeScale> scales) {
    if (ec)
        return;
    m_ws.text(true);
    m_streams.Subscribe(shared_from_this(), scales);
    Read();
}

void BridgeSocket::Read() {
    m_ws.async_read(m_incoming, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        // Client messages are thrown away; one larger than 4096 bytes fails the read and ends the
        // stream.
        self->m_incoming.clear();
        if (ec) {
            self->End();
            return;
        }
        self->Read();
    });
}

void BridgeSocket::Send(const std::string& message) {
    if (m_ended)
        return;
    // When the queue is full, the oldest message not being written is dropped: the front while
    // idle, the second while the front is in flight.
    if (m_queue.size() >= kMaxQueued)
        m_queue.erase(m_queue.begin() + (m_writing ? 1 : 0));
    m_queue.push_back(message);
    if (!m_writing)
        Write();
}

void BridgeSocket::Write() {
    m_writing = true;
    m_ws.async_write(net::buffer(m_queue.front()),
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         self->m_writing = false;
                         // The front stays queued while it is written, so the buffer handed to
                         // async_write stays valid.
                         self->m_queue.pop_front();
                         if (ec) {
                             self->End();
                             return;
                         }
                         // After End, no more writes start.
                         if (!self->m_queue.empty() && !self->m_ended)
                             self->Write();
                     });
}

void BridgeSocket::End() {
    if (m_ended)
        return;
    m_ended = true;
    m_streams.Unsubscribe(this);
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

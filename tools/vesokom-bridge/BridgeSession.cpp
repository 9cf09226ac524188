/*
 * Runs one HTTP connection as a loop of Read, OnRead and Answer. OnRead turns read errors into a
 * silent close or an error status. A whole request goes to BridgeApi::Handle, whose Outcome is
 * handled in this order: a stream moves the socket to a BridgeSocket, an immediate answer is
 * written, and otherwise the work is queued for the driver's thread. That thread posts the answer
 * back to the stream's executor. Every handler holds a shared_from_this reference, which keeps the
 * session alive while an operation is pending.
 */
#include "BridgeSession.h"

#include "BridgeServer.h"
#include "BridgeSocket.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

BridgeSession::BridgeSession(net::ip::tcp::socket socket, BridgeServer& server)
    : m_stream(std::move(socket))
    , m_server(server)
    , m_buffer(server.Limit().maxHeaderBytes + server.Limit().maxBodyBytes) {}

BridgeSession::~BridgeSession() = default;

void BridgeSession::Drop() {
    beast::error_code ignored;
    m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    m_stream.socket().close(ignored);
}

void BridgeSession::Start() {
    // Start needs the session already owned by a shared_ptr, since shared_from_this fails
    // otherwise.
    net::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->Read(); });
}

void BridgeSession::Read() {
    // A parser serves one message only, so each request gets a fresh one with its limits set
    // before reading.
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(m_server.Limit().maxHeaderBytes));
    m_parser->body_limit(m_server.Limit().maxBodyBytes);
    // The timer covers the whole read, so a client that sends slowly is cut off after the idle
    // time.
    m_stream.expires_after(m_server.Limit().idle);
    m_idle = true;
    m_idleSince = std::chrono::steady_clock::now();
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         // Cleared when the read ends, so the session counts as busy while its
                         // request is being answered.
                         self->m_idle = false;
                         self->OnRead(ec);
                     });
}

void BridgeSession::OnRead(beast::error_code ec) {
    // The client is gone, timed out or was dropped: the connection is shut down without an answer.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
        ec == net::error::connection_reset || ec == net::error::operation_aborted) {
        beast::error_code ignored;
        m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
        return;
    }
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        Answer(BridgeApi::Error(http::status::request_header_fields_too_large,
                                "the request's header is too large"),
               true);
        return;
    }
    if (ec == http::error::body_limit) {
        Answer(BridgeApi::Error(http::status::payload_too_large, "the request's body is too large"), true);
        return;
    }
    if (ec) {
        Answer(BridgeApi::Error(http::status::bad_request, "the request is not valid HTTP"), true);
        return;
    }
    const BridgeApi::Request request = m_parser->release();
    BridgeApi::Outcome outcome = m_server.Api().Handle(request);
    if (outcome.stream) {
        // The limit is checked before the socket is released; once released, no handler of this
        // session remains and it ends when the last reference goes.
        if (m_server.Streams().Listeners() >= BridgeStreams::kMaxListeners) {
            Answer(BridgeApi::Error(http::status::service_unavailable, "too many streams", request.version()),
                   true);
            return;
        }
        auto socket = std::make_shared<BridgeSocket>(m_stream.release_socket(), m_server.Streams());
        socket->Accept(request, outcome.protocol, std::move(*outcome.stream));
        return;
    }
    if (outcome.now) {
        const bool close = !request.keep_alive();
        Answer(std::move(*outcome.now), close);
        return;
    }
    const bool close = !request.keep_alive();
    auto work = std::move(outcome.later);
    auto self = shared_from_this();
    // The work runs on the driver's thread, but the stream may be used only on its own executor,
    // hence the post. The captured self keeps the session alive until the answer is written.
    const bool queued = m_server.Driver().Submit(
        [self, work, close](DriverLibrary& driver) {
            BridgeApi::Response response = work(driver);
            net::post(self->m_stream.get_executor(), [self, close, response = std::move(response)]() mutable {
                self->Answer(std::move(response), close);
            });
        },
        BridgeApi::kMaxDriverQueue);
    // A full driver queue (kMaxDriverQueue) is refused with 503, and the connection stays open if
    // the client asked for keep-alive.
    if (!queued)
        Answer(BridgeApi::Error(http::status::service_unavailable, "the driver is busy; ask again later",
                                request.version()),
               close);
}

void BridgeSession::Answer(BridgeApi::Response response, bool close) {
    response.keep_alive(!close);
    // Held in a member because async_write needs the response alive until it has been written.
    m_response = std::make_shared<BridgeApi::Response>(std::move(response));
    // A client that never reads its answer is dropped when the idle time runs out.
    m_stream.expires_after(m_server.Limit().idle);
    http::async_write(m_stream, *m_response,
                      [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
                          // After an error or a closing answer the socket is shut down; otherwise
                          // the next request is read.
                          if (ec || close) {
                              beast::error_code ignored;
                              self->m_stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
                              return;
                          }
                          self->Read();
                      });
}

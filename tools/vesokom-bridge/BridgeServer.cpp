/*
 * Accepts TCP connections on one io_context and starts a BridgeSession for each. It keeps only
 * weak references, so each session lives by its own pending handlers. When maxClients is reached,
 * the session idle the longest is dropped to make room, and a connection that finds no idle
 * session is closed at once.
 */
#include "BridgeServer.h"

#include "BridgeSession.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

// The acceptor stays closed until Listen opens it.
BridgeServer::BridgeServer(net::io_context& io, BridgeApi& api, DriverLibrary& driver, BridgeStreams& streams,
                           Limits limits)
    : m_io(io)
    , m_acceptor(io)
    , m_api(api)
    , m_driver(driver)
    , m_streams(streams)
    , m_limits(limits) {}

// Each step runs only if the one before it succeeded. The first error is reported with the address
// and port, and accepting starts only on success.
bool BridgeServer::Listen(const tcp::endpoint& endpoint, std::string& error) {
    boost::system::error_code ec;
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        m_acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        m_acceptor.bind(endpoint, ec);
    if (!ec)
        m_acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()) +
                ": " + ec.message();
        return false;
    }
    Accept();
    return true;
}

// After Listen this is the bound port, which matters when port 0 was asked for.
unsigned short BridgeServer::Port() const {
    boost::system::error_code ec;
    return m_acceptor.local_endpoint(ec).port();
}

void BridgeServer::Accept() {
    // The next accept is armed even after a failed one, for as long as the acceptor is open.
    m_acceptor.async_accept(m_io, [this](boost::system::error_code ec, tcp::socket socket) {
        if (!ec) {
            if (MakeRoom()) {
                auto session = std::make_shared<BridgeSession>(std::move(socket), *this);
                m_sessions.push_back(session);
                session->Start();
            } else {
                socket.close(ec);
            }
        }
        if (m_acceptor.is_open())
            Accept();
    });
}

bool BridgeServer::MakeRoom() {
    auto& sessions = m_sessions;
    // Sessions that have ended are removed first, so they never count against the limit.
    sessions.remove_if([](const std::weak_ptr<BridgeSession>& session) { return session.expired(); });
    if (sessions.size() < m_limits.maxClients)
        return true;
    // A flood of idle connections must not hold the places of the clients that come after it, so the
    // longest idle one gives way; a client in the middle of a request or a stream keeps its place.
    std::shared_ptr<BridgeSession> oldest;
    for (const auto& weak : sessions)
        if (auto session = weak.lock();
            session && session->Idle() && (!oldest || session->IdleSince() < oldest->IdleSince()))
            oldest = session;
    if (!oldest)
        return false;
    // The dropped session is taken out of the list now, so its place is free before its pending
    // read ends it.
    oldest->Drop();
    sessions.remove_if([&](const std::weak_ptr<BridgeSession>& session) { return session.lock() == oldest; });
    return true;
}

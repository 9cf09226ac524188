#include "BridgeServer.h"

#include "BridgeSession.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

BridgeServer::BridgeServer(net::io_context& io, BridgeApi& api, DriverLibrary& driver, Limits limits)
    : m_io(io)
    , m_acceptor(io)
    , m_api(api)
    , m_driver(driver)
    , m_limits(limits) {}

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

unsigned short BridgeServer::Port() const {
    boost::system::error_code ec;
    return m_acceptor.local_endpoint(ec).port();
}

void BridgeServer::Accept() {
    m_acceptor.async_accept(m_io, [this](boost::system::error_code ec, tcp::socket socket) {
        if (!ec) {
            // Past the limit a client is closed at once rather than queued: a flood of idle
            // connections must not hold the place of the clients that come next.
            if (m_clients >= m_limits.maxClients) {
                socket.close(ec);
            } else {
                ++m_clients;
                std::make_shared<BridgeSession>(std::move(socket), *this)->Start();
            }
        }
        if (m_acceptor.is_open())
            Accept();
    });
}

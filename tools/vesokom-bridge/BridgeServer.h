#pragma once

#include "BridgeApi.h"
#include "BridgeStreams.h"
#include "DriverLibrary.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>

// The listening socket and its connections, all on one thread: every wait is asynchronous and bounded,
// so a client that sends slowly, never reads or sends nonsense costs only its own connection.
class BridgeSession;

class BridgeServer {
public:
    struct Limits {
        std::size_t maxClients = 64;
        std::size_t maxHeaderBytes = 8 * 1024;
        std::size_t maxBodyBytes = 64 * 1024;
        std::chrono::seconds idle{30};
    };

    BridgeServer(boost::asio::io_context& io, BridgeApi& api, DriverLibrary& driver, BridgeStreams& streams,
                 Limits limits);
    // False with the reason when the address cannot be listened on.
    bool Listen(const boost::asio::ip::tcp::endpoint& endpoint, std::string& error);
    unsigned short Port() const;

    // For the connections.
    BridgeApi& Api() { return m_api; }
    DriverLibrary& Driver() { return m_driver; }
    BridgeStreams& Streams() { return m_streams; }
    const Limits& Limit() const { return m_limits; }

private:
    void Accept();
    // Makes room for one more client: the one that has waited longest for its next request goes.
    bool MakeRoom();

    boost::asio::io_context& m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    BridgeApi& m_api;
    DriverLibrary& m_driver;
    BridgeStreams& m_streams;
    const Limits m_limits;
    std::list<std::weak_ptr<BridgeSession>> m_sessions;
};

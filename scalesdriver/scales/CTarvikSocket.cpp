/*
 * Wraps an IPv4 socket descriptor and closes it in the destructor. Connect turns the socket
 * non-blocking only for the connect call, switches it back, and then polls for writability within
 * the connect wait. Send and Receive poll before each non-blocking call, so no call waits longer
 * than its step. Send loops until every byte is out or a step times out. Receive loops until
 * nothing more arrives within its step.
 */
#include "CTarvikSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectWaitMs = 3000;
constexpr int kSendWaitMs = 1000;
constexpr long kReceiveWaitNs = 10'000;

bool ResolveIpv4(const std::string& host, in_addr& address) {
    // A dotted IPv4 literal is taken directly, with no resolver lookup.
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    // Only AF_INET results were asked for, so the cast to sockaddr_in holds; the first result is
    // used.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

} // namespace

CTarvikSocket::CTarvikSocket(bool stream) {
    // A failed socket() leaves -1, which every method checks before use.
    m_socket = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

CTarvikSocket::~CTarvikSocket() {
    if (m_socket != -1) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void CTarvikSocket::SetBlocking(bool on) {
    if (m_socket == -1)
        return;
    int flags = ::fcntl(m_socket, F_GETFL);
    if (flags < 0)
        return;
    ::fcntl(m_socket, F_SETFL, on ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

int CTarvikSocket::Connect(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The host is resolved before the socket is checked, so an unknown host gives -1 even when the
    // socket was never created.
    if (!ResolveIpv4(host, address.sin_addr))
        return -1;
    if (m_socket == -1)
        return 2;
    // In non-blocking mode connect returns at once with EINPROGRESS instead of waiting out the
    // system's own timeout.
    SetBlocking(false);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return 0;
    // Taken before the mode switch, whose calls may leave errno as they like.
    const int connectError = errno;
    SetBlocking(true);
    // After EINTR the connect carries on in the background, so it is awaited just like
    // EINPROGRESS.
    if (connectError != EINPROGRESS && connectError != EINTR)
        return 2;
    pollfd wanted{m_socket, POLLOUT, 0};
    // A timeout (0) or a poll error both count as not connected.
    if (::poll(&wanted, 1, kConnectWaitMs) <= 0)
        return 2;
    // Here a refused connect also reports "writable"; only a connect without error counts as connected.
    int error = 0;
    socklen_t length = sizeof error;
    if (!(wanted.revents & POLLOUT) || ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
        error != 0)
        return 2;
    return 0;
}

long CTarvikSocket::Send(const void* buffer, std::size_t count, int flags) {
    if (m_socket == -1)
        return -1;
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t sent = 0;
    while (sent < count) {
        pollfd wanted{m_socket, POLLOUT, 0};
        int ready = ::poll(&wanted, 1, kSendWaitMs);
        if (ready <= 0)
            break;
        // A peer that has gone must give an error here, not a signal that ends the host program.
        ssize_t n = ::send(m_socket, bytes + sent, count - sent, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            // The poll reported room, but the buffer may have filled again; the loop polls once
            // more.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return -1;
        }
        sent += static_cast<std::size_t>(n);
    }
    return static_cast<long>(sent);
}

long CTarvikSocket::Receive(void* buffer, std::size_t count, int flags) {
    if (m_socket == -1)
        return -1;
    auto* bytes = static_cast<char*>(buffer);
    std::size_t received = 0;
    // Starts nonzero so the loop is entered; a recv of 0 means the peer closed and ends the loop.
    ssize_t last = 1;
    while (received < count && last != 0) {
        pollfd wanted{m_socket, POLLIN, 0};
        timespec wait{0, kReceiveWaitNs};
        // ppoll is used because its timeout can be set in nanoseconds, while poll counts only
        // milliseconds.
        int ready = ::ppoll(&wanted, 1, &wait, nullptr);
        if (ready <= 0)
            break;
        last = ::recv(m_socket, bytes + received, count - received, flags | MSG_DONTWAIT);
        if (last < 0) {
            // No more data waiting: keep what arrived so far. For example, with 100 bytes asked
            // and 40 waiting, the call returns 40.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            return -1;
        }
        received += static_cast<std::size_t>(last);
    }
    return static_cast<long>(received);
}

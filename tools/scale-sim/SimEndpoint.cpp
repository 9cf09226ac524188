/*
 * Runs one background thread that owns the line: for a pseudo-terminal it serves the master side
 * until the endpoint stops, for TCP it accepts one client at a time and serves it until it closes
 * or is dropped. Setters, Inject and the Received queries share m_mutex with that thread, and a
 * byte written to the wake pipe makes its poll return at once. Every outgoing byte goes through
 * SendPaced, so answers, injected bytes and streamed frames all keep the baud rate. The factories
 * finish setting up descriptors before Start, since the thread reads them without locking.
 */
#include "SimEndpoint.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

SimEndpoint::SimEndpoint(std::unique_ptr<SimProtocol> protocol, int baudRate)
    : m_protocol(std::move(protocol))
    , m_baudRate(baudRate > 0 ? baudRate : 9600) {
    if (!m_protocol)
        throw std::invalid_argument("scale simulator needs a protocol");
    // Both ends are non-blocking: Wake never stalls on a full pipe, and the drain loops stop once
    // it is empty.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("scale simulator: no pipe");
}

std::unique_ptr<SimEndpoint> SimEndpoint::OpenPty(std::unique_ptr<SimProtocol> protocol, int baudRate) {
    std::unique_ptr<SimEndpoint> sim(new SimEndpoint(std::move(protocol), baudRate));
    char name[256] = {};
    if (::openpty(&sim->m_master, &sim->m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("scale simulator: no pseudo-terminal");
    // Raw from the start: a cooked line would echo streamed frames back to us as if they were requests.
    termios raw{};
    ::tcgetattr(sim->m_slave, &raw);
    cfmakeraw(&raw);
    ::tcsetattr(sim->m_slave, TCSANOW, &raw);
    ::fcntl(sim->m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(sim->m_slave, F_SETFD, FD_CLOEXEC);
    // Non-blocking so a write on a full line fails with EAGAIN in SendPaced instead of stalling
    // the thread.
    SetNonBlocking(sim->m_master);
    sim->m_slavePath = name;
    sim->Start();
    return sim;
}

std::unique_ptr<SimEndpoint> SimEndpoint::ListenTcp(std::unique_ptr<SimProtocol> protocol, int baudRate,
                                                    int port) {
    std::unique_ptr<SimEndpoint> sim(new SimEndpoint(std::move(protocol), baudRate));
    sim->m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int yes = 1;
    ::setsockopt(sim->m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sim->m_listener < 0 ||
        ::bind(sim->m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(sim->m_listener, 4) != 0)
        throw std::runtime_error("scale simulator: cannot listen on the loopback port");
    // With port 0 the kernel picked the port; getsockname reads back the one actually bound, for
    // Port().
    socklen_t length = sizeof address;
    ::getsockname(sim->m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    sim->m_port = ntohs(address.sin_port);
    sim->Start();
    return sim;
}

SimEndpoint::~SimEndpoint() {
    // The thread is stopped and joined before any descriptor is closed, so it never polls or
    // writes a closed one.
    m_stop = true;
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_master, m_slave, m_listener, m_client.load(), m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void SimEndpoint::Start() {
    m_thread = std::thread(&SimEndpoint::Run, this);
}

void SimEndpoint::Wake() {
    char byte = 1;
    // A failed write is ignored: a full pipe already holds bytes, so the poll wakes anyway.
    [[maybe_unused]] auto n = ::write(m_wake[1], &byte, 1);
}

void SimEndpoint::SetReading(const SimReading& reading) {
    std::lock_guard lock(m_mutex);
    m_protocol->SetReading(reading);
}

SimReading SimEndpoint::Reading() const {
    std::lock_guard lock(m_mutex);
    return m_protocol->Reading();
}

void SimEndpoint::SetFault(SimFault fault) {
    std::lock_guard lock(m_mutex);
    m_protocol->SetFault(fault);
}

void SimEndpoint::SetBitsPerChar(int bits) {
    m_bitsPerChar = bits > 0 ? bits : 10;
}

void SimEndpoint::SetStreamPeriodMs(int ms) {
    m_streamPeriodMs = ms > 0 ? ms : 0;
}

std::vector<std::uint8_t> SimEndpoint::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void SimEndpoint::ClearReceived() {
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

bool SimEndpoint::WaitReceived(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_receivedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return m_received.size() >= count; });
}

void SimEndpoint::Inject(const std::vector<std::uint8_t>& bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_inject.insert(m_inject.end(), bytes.begin(), bytes.end());
        // Counted here and subtracted only after Serve has sent them, which is what WaitInjected
        // waits on.
        m_injectUnsent += bytes.size();
    }
    // Wakes Serve so the bytes go out without waiting for its poll timeout.
    Wake();
}

bool SimEndpoint::WaitInjected(int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_receivedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return m_injectUnsent == 0; });
}

void SimEndpoint::DropClient() {
    m_dropClient = true;
    Wake();
}

void SimEndpoint::SendPaced(int fd, const std::vector<std::uint8_t>& bytes) {
    // Time per character in nanoseconds: at 9600 baud and 10 bits it is 1,000,000,000 × 10 / 9600
    // ≈ 1,041,666 ns, about 1.04 ms.
    const auto perChar = std::chrono::nanoseconds(1'000'000'000LL * m_bitsPerChar / m_baudRate);
    auto due = Clock::now();
    for (std::uint8_t byte : bytes) {
        if (m_stop)
            return;
        // Deadlines grow from one start time, so oversleeping one byte shortens the next wait
        // instead of accumulating drift.
        due += perChar;
        std::this_thread::sleep_until(due);
        // Nobody reading a full line loses the byte, as a real line would.
        ssize_t n = ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        // A pseudo-terminal master is no socket, so send fails with ENOTSOCK and write is used
        // instead; MSG_NOSIGNAL keeps a closed TCP peer from raising SIGPIPE.
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, &byte, 1);
        // EAGAIN drops just this byte and goes on; any other error abandons the rest of the bytes.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
    }
}

void SimEndpoint::Serve(int fd) {
    auto nextFrame = Clock::now();
    // m_listener >= 0 marks TCP mode; DropClient only ends the serving of a TCP client.
    while (!m_stop && !(m_listener >= 0 && m_dropClient)) {
        bool streams = false;
        {
            std::lock_guard lock(m_mutex);
            streams = m_protocol->Streams();
        }
        // Polled types check every 50 ms; streaming types sleep only until the next frame is due,
        // clamped at zero when it is overdue.
        int timeout = 50;
        if (streams)
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - Clock::now()).count()));
        pollfd p[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        ::poll(p, 2, timeout);
        if (p[1].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        std::vector<std::uint8_t> answer;
        if (p[0].revents & POLLIN) {
            std::vector<std::uint8_t> bytes(4096);
            ssize_t n = ::read(fd, bytes.data(), bytes.size());
            // On a pseudo-terminal a zero read does not end the loop; only a TCP client's close
            // returns to the accept loop in Run.
            if (n == 0 && m_listener >= 0)
                return; // the driver closed its connection
            if (n > 0) {
                bytes.resize(static_cast<std::size_t>(n));
                std::lock_guard lock(m_mutex);
                // Recorded and notified before the protocol sees the bytes, so waiters observe
                // every byte whether or not it is answered.
                m_received.insert(m_received.end(), bytes.begin(), bytes.end());
                m_receivedChanged.notify_all();
                answer = m_protocol->OnRequest(bytes);
            }
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            if (m_listener >= 0)
                return;
            // A pseudo-terminal reports a hang-up while nobody has the line open; wait for the next open.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::size_t injected = 0;
        {
            std::lock_guard lock(m_mutex);
            injected = m_inject.size();
            answer.insert(answer.end(), m_inject.begin(), m_inject.end());
            m_inject.clear();
        }
        SendPaced(fd, answer);
        // Subtracted only after the paced send has returned, so WaitInjected cannot succeed while
        // these bytes are still queued.
        if (injected > 0) {
            std::lock_guard lock(m_mutex);
            m_injectUnsent -= injected;
            m_receivedChanged.notify_all();
        }
        if (streams && Clock::now() >= nextFrame) {
            std::vector<std::uint8_t> frame;
            int pause = 0;
            {
                // The frame is taken under the lock but sent outside it, so setters are not held
                // up for the whole paced send.
                std::lock_guard lock(m_mutex);
                frame = m_protocol->NextFrame();
                pause = m_protocol->StreamPauseMs();
            }
            const auto began = Clock::now();
            SendPaced(fd, frame);
            // A fixed period keeps its rate however long the frame took to send; a late start (the
            // line was busy answering) is not made up with a burst.
            if (const int period = m_streamPeriodMs.load(); period > 0)
                nextFrame = std::max(nextFrame + std::chrono::milliseconds(period), began);
            else
                nextFrame = Clock::now() + std::chrono::milliseconds(pause);
        }
    }
}

void SimEndpoint::Run() {
    if (m_master >= 0) {
        Serve(m_master);
        return;
    }
    while (!m_stop) {
        pollfd p[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        ::poll(p, 2, 100);
        if (p[1].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        // Reset before each accept, so a DropClient that arrives before this line does not cut off
        // the next client.
        m_dropClient = false;
        int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // The listener is non-blocking, so with nobody waiting accept4 fails and the loop polls
        // again.
        if (client < 0)
            continue;
        m_client = client;
        ++m_connections;
        Serve(client);
        m_client = -1;
        ::close(client);
    }
}

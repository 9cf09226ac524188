/*
 * Gives the driver tests their fixtures: a private copy of the driver library in a fresh temporary
 * folder, a host wrapper that loads that copy and creates the add-in object, a loopback TCP server
 * that streams one frame from a background thread, and a loopback port whose accept queue is kept
 * full. HostedAddIn declares driver before host, so the copy exists before Create loads its path.
 * LoopbackFrameServer shares its counters with its serving thread only through atomics, and its
 * destructor stops and joins that thread before closing the listener.
 */
#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the real folder name; on
// failure it throws rather than leave the fixture without a folder.
DriverCopy::DriverCopy() {
    std::string pattern = (fs::temp_directory_path() / "vesokom-addin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    m_library = m_folder + "/libVesokom.so";
    // The folder is new, so the target cannot already exist; copy_file throws if the copy fails.
    fs::copy_file(VESOKOM_LIBRARY, m_library);
}

DriverCopy::~DriverCopy() {
    // The error_code overload keeps the destructor from throwing, for example when the folder is
    // already gone.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

void DriverCopy::WriteSettings(const std::string& text) const {
    WriteFile("settings.ini", text);
}

void DriverCopy::WriteFile(const std::string& name, const std::string& text) const {
    // The default output mode truncates, so writing a name again replaces its earlier contents.
    std::ofstream(m_folder + "/" + name, std::ios::binary) << text;
}

std::string DriverCopy::ReadFile(const std::string& name) const {
    // A file that does not exist reads as an empty string.
    std::ifstream in(m_folder + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

HostedAddIn::HostedAddIn(CHostConnection::Offer offer)
    : host(offer) {}

void HostedAddIn::Create() {
    std::string error;
    // A failing ASSERT here returns from Create only, not from the calling test, which keeps
    // running.
    ASSERT_TRUE(host.LoadLibrary(driver.LibraryPath(), CLSID_Vesokom, error)) << error;
    ASSERT_TRUE(host.CreateObject(error)) << error;
}

LoopbackFrameServer::LoopbackFrameServer(std::string frame)
    : m_frame(std::move(frame)) {
    // The zeroed address has port 0, so bind takes any free port and getsockname reads the chosen
    // one back.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback listener failed");
    m_port = ntohs(address.sin_port);
    // The thread starts last, once the listener and port are ready, because Serve uses both from
    // its first round.
    m_thread = std::thread(&LoopbackFrameServer::Serve, this);
}

LoopbackFrameServer::~LoopbackFrameServer() {
    // Serve checks the flag every round of at most about 40 ms, and the join comes before close so
    // Serve never polls a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

namespace {

// The condition is checked every 10 ms and once more after the deadline, so one that turns true at
// the last moment still counts; with ms 0 it is checked once.
template <typename Predicate> bool WaitUntil(Predicate done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

} // namespace

bool LoopbackFrameServer::WaitForClient(int connections, int ms) const {
    // Both parts are needed: the count alone would still pass after the client had gone away.
    return WaitUntil([&] { return m_connections >= connections && m_hasClient; }, ms);
}

bool LoopbackFrameServer::WaitForNoClient(int ms) const {
    return WaitUntil([&] { return !m_hasClient; }, ms);
}

// Each round polls the listener and the held client for up to 20 ms, drops a client that hung up,
// replaces it with a newly accepted one, sends the frame and sleeps 20 ms.
void LoopbackFrameServer::Serve() {
    int client = -1;
    auto drop = [&] {
        if (client >= 0)
            ::close(client);
        client = -1;
        // Clearing the flag here is what WaitForNoClient watches for.
        m_hasClient = false;
    };
    while (!m_stop) {
        // Without a client only the listener entry is passed to poll.
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {client, POLLIN, 0}};
        ::poll(watched, client >= 0 ? 2 : 1, 20);
        // The client polled is the one held now: look at its hangup before a new one may replace it.
        // errno says nothing after an orderly close (0), only after a failed read.
        char byte;
        if (client >= 0 && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            // One byte is read without blocking: 0 means an orderly close and EAGAIN means nothing
            // to read, so the client stays; any bytes the client sends are consumed and discarded.
            const ssize_t got = ::recv(client, &byte, 1, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN))
                drop();
        }
        if ((watched[0].revents & POLLIN) != 0) {
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                // The earlier client is closed before the new one takes its place, so m_hasClient
                // always refers to the newest.
                drop();
                client = accepted;
                ++m_connections;
                m_hasClient = true;
            }
        }
        if (client < 0)
            continue;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process; on EAGAIN,
        // with the send buffer full, the client is kept and the frame goes out in a later round.
        if (::send(client, m_frame.data(), m_frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN)
            drop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The last client is closed on stop, so the destructor leaves no connection open.
    drop();
}

UnansweredPort::UnansweredPort() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback listener failed");
    m_port = ntohs(address.sin_port);
    // With the accept queue full the kernel drops further connection requests instead of refusing them.
    for (int i = 0; i < 3; ++i) {
        // Non-blocking sockets let connect return at once; its result is not checked, since the
        // fillers only need to occupy the queue that backlog 0 allows.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        m_fillers.push_back(filler);
    }
    // The pause gives the fillers' handshakes time to land in the queue before a test connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

UnansweredPort::~UnansweredPort() {
    for (const int filler : m_fillers)
        ::close(filler);
    ::close(m_listener);
}

#pragma once

#include "SimProtocol.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A simulated scale on a pseudo-terminal (the driver opens SlavePath()) or on a loopback TCP listener
// (the driver connects to Host():Port()). Answers requests through its protocol, streams for streaming
// types, sends every byte at the pace of the chosen baud rate, and records every byte it received.
class SimEndpoint {
public:
    static std::unique_ptr<SimEndpoint> OpenPty(std::unique_ptr<SimProtocol> protocol, int baudRate);
    // port 0 takes a free port.
    static std::unique_ptr<SimEndpoint> ListenTcp(std::unique_ptr<SimProtocol> protocol, int baudRate,
                                                  int port = 0);
    ~SimEndpoint();
    SimEndpoint(const SimEndpoint&) = delete;
    SimEndpoint& operator=(const SimEndpoint&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    std::string Host() const { return "127.0.0.1"; }
    int Port() const { return m_port; }

    void SetReading(const SimReading& reading);
    // What the scale shows now, a price written to it by the other side included.
    SimReading Reading() const;
    void SetFault(SimFault fault);
    // Bits on the wire per character (start, data, parity, stop); 10 for 8N1.
    void SetBitsPerChar(int bits);
    // Streaming types: a frame begins every `ms` milliseconds (its sending time included), so a test can
    // feed a chosen number of frames a second. 0 goes back to the protocol's own pause after each frame.
    void SetStreamPeriodMs(int ms);

    std::vector<std::uint8_t> Received() const;
    void ClearReceived();
    // Waits until at least count bytes were received; false when the time ran out first.
    bool WaitReceived(std::size_t count, int timeoutMs) const;
    // Sends bytes of the test's own choosing, paced like any answer.
    void Inject(const std::vector<std::uint8_t>& bytes);
    // Waits until every injected byte was written to the line; false when the time ran out first.
    bool WaitInjected(int timeoutMs) const;
    // TCP: closes the connection of the current client (as a scale switched off would); the listener stays.
    void DropClient();
    int Connections() const { return m_connections; }

private:
    SimEndpoint(std::unique_ptr<SimProtocol> protocol, int baudRate);
    void Start();
    void Run();
    void Serve(int fd);
    void SendPaced(int fd, const std::vector<std::uint8_t>& bytes);
    void Wake();

    std::unique_ptr<SimProtocol> m_protocol;
    int m_baudRate;
    std::atomic<int> m_bitsPerChar{10};
    std::atomic<int> m_streamPeriodMs{0};

    int m_master = -1; // pseudo-terminal
    int m_slave = -1;  // kept open so the line exists between the driver's opens
    std::string m_slavePath;
    int m_listener = -1; // TCP
    int m_port = 0;
    std::atomic<int> m_client{-1};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_dropClient{false};
    int m_wake[2] = {-1, -1};

    mutable std::mutex m_mutex;                        // protocol, received bytes, injected bytes
    mutable std::condition_variable m_receivedChanged; // also when injected bytes were written
    std::vector<std::uint8_t> m_received;
    std::vector<std::uint8_t> m_inject;
    std::size_t m_injectUnsent = 0; // injected, not yet written
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

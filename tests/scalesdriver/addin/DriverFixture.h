#pragma once

#include <CAddInHost.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A private copy of the driver library in a temporary folder, with the settings.ini the test writes
// beside it. Each copy loads as a library of its own, so every test starts with fresh library-wide
// state and can unload it again.
class DriverCopy {
public:
    DriverCopy();
    ~DriverCopy();
    DriverCopy(const DriverCopy&) = delete;
    DriverCopy& operator=(const DriverCopy&) = delete;

    const std::string& Folder() const { return m_folder; }
    const std::string& LibraryPath() const { return m_library; }
    void WriteSettings(const std::string& text) const;
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string m_folder;
    std::string m_library;
};

// A host that has loaded a driver copy and created the add-in object (Init not yet called).
struct HostedAddIn {
    explicit HostedAddIn(CHostConnection::Offer offer = {});
    DriverCopy driver;
    CAddInHost host;
    // Loads and creates; call after writing settings when the test needs them.
    void Create();
    template <typename Function> Function Export(const char* name) const {
        return reinterpret_cast<Function>(host.Symbol(name));
    }
};

// A TCP listener on the loopback that sends `frame` over and over to the client connected last, every
// 20 ms, until that client goes away. It accepts any number of connections one after another, as a
// scale's network adapter does for a driver that connects per operation.
class LoopbackFrameServer {
public:
    explicit LoopbackFrameServer(std::string frame);
    ~LoopbackFrameServer();
    int Port() const { return m_port; }
    int Connections() const { return m_connections.load(); }
    bool HasClient() const { return m_hasClient.load(); }
    // Waits up to `ms` for at least `connections` connections with one of them still open.
    bool WaitForClient(int connections, int ms) const;
    // Waits up to `ms` for the open client to close its end.
    bool WaitForNoClient(int ms) const;

private:
    void Serve();

    std::string m_frame;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_hasClient{false};
    std::thread m_thread;
};

// A loopback port that neither accepts nor refuses: its listener never accepts and its queue is kept
// full, so a further connect waits unanswered, as one to a scale that is switched off or unreachable
// does, until the driver's own limit (3 s) runs out.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

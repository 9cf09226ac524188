#pragma once

#include <cstddef>
#include <string>

// An IPv4 socket with bounded waits: connect waits 3 s, each send step 1 s, each receive step 10 us.
class CTarvikSocket {
public:
    explicit CTarvikSocket(bool stream);
    virtual ~CTarvikSocket();
    CTarvikSocket(const CTarvikSocket&) = delete;
    CTarvikSocket& operator=(const CTarvikSocket&) = delete;

    // 0 connected, 2 not connected within the wait (refused counts as not connected), -1 host unknown.
    int Connect(const std::string& host, int port);
    // Bytes sent, fewer than asked when the peer stopped taking them for a second; -1 on error.
    long Send(const void* buffer, std::size_t count, int flags);
    // Bytes that were already waiting, 0 when none (also once the peer has closed); -1 on error.
    long Receive(void* buffer, std::size_t count, int flags);
    void SetBlocking(bool on);

    int Handle() const { return m_socket; }

private:
    int m_socket = -1;
};

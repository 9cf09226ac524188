#pragma once

#include "IScalesLink.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

// A scripted link: each Read takes the next scripted chunk (an empty chunk is a read that finds nothing;
// a chunk longer than asked is handed out over several reads), writes are recorded, and waits return at
// once, are counted and move the link's own clock, so a collection's budget is counted rather than timed.
class FakeLink : public IScalesLink {
public:
    std::deque<std::vector<std::uint8_t>> reads;
    std::vector<std::uint8_t> written;
    std::function<void(FakeLink&, const std::vector<std::uint8_t>&)> onWrite; // e.g. queue the answer
    int readCalls = 0;
    int waits = 0;
    int opens = 0;
    int closes = 0;
    ScalesResult openResult = ScalesResult::Ok;
    bool open = false;
    std::vector<int> line; // baud rate, parity, data bits, stop bits as last set

    void Feed(std::vector<std::uint8_t> bytes) { reads.push_back(std::move(bytes)); }

    ScalesResult OpenCom(const std::string&) override { return Open(); }
    ScalesResult OpenTcp(const std::string&, int) override { return Open(); }
    void Close() override {
        closes += open ? 1 : 0;
        open = false;
    }
    int Read(std::uint8_t* buffer, std::size_t count) override {
        ++readCalls;
        if (!open || reads.empty())
            return 0;
        auto& chunk = reads.front();
        std::size_t n = std::min(count, chunk.size());
        std::copy_n(chunk.begin(), n, buffer);
        if (n < chunk.size())
            chunk.erase(chunk.begin(), chunk.begin() + static_cast<long>(n));
        else
            reads.pop_front();
        return static_cast<int>(n);
    }
    int Write(const std::uint8_t* buffer, std::size_t count) override {
        if (!open)
            return kWriteClosed;
        std::vector<std::uint8_t> bytes(buffer, buffer + count);
        written.insert(written.end(), bytes.begin(), bytes.end());
        if (onWrite)
            onWrite(*this, bytes);
        return static_cast<int>(count);
    }
    ScalesResult SetBaudRate(int rate) override { return SetLine(0, rate); }
    ScalesResult SetParity(int parity) override { return SetLine(1, parity); }
    ScalesResult SetByteSize(int bits) override { return SetLine(2, bits); }
    ScalesResult SetStopBits(int stopBits) override { return SetLine(3, stopBits); }
    int GetLinkState() const override { return open ? kLinkOpen : kLinkClosed; }
    // Bytes already scripted are there at once; otherwise the whole wait passes.
    bool WaitReadable(int timeoutMs) override {
        ++waits;
        if (open && !reads.empty())
            return true;
        clock += std::chrono::milliseconds(timeoutMs);
        return false;
    }
    std::chrono::steady_clock::time_point Now() const override { return clock; }
    void Pause(int ms) override {
        ++pauses;
        clock += std::chrono::milliseconds(ms);
    }
    int pauses = 0;
    std::chrono::steady_clock::time_point clock{};

private:
    ScalesResult Open() {
        Close();
        ++opens;
        open = openResult == ScalesResult::Ok;
        return openResult;
    }
    ScalesResult SetLine(std::size_t index, int value) {
        if (!open)
            return ScalesResult::NotSupported;
        line.resize(4);
        line[index] = value;
        return ScalesResult::Ok;
    }
};

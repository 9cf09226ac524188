#pragma once

#include "BinarySimFrames.h"

#include <functional>

// A binary scale on the wire: its commands, each known by its first bytes and its length, and what it
// answers to each; or, for a streaming scale, the frame it keeps sending. Bytes that begin no command are
// dropped one by one, as a scale that lost step would.
class BinarySimProtocol : public SimProtocol {
public:
    using Answer = std::function<binarysim::Bytes(BinarySimProtocol&, const binarysim::Bytes& command)>;
    struct Command {
        binarysim::Bytes prefix;
        std::size_t size = 0; // the whole command, prefix included
        Answer answer;
    };
    using StreamFrame = binarysim::Bytes (*)(const SimReading&, SimFault);

    explicit BinarySimProtocol(std::vector<Command> commands);
    BinarySimProtocol(StreamFrame stream, int pauseMs);

    std::vector<std::uint8_t> OnRequest(const std::vector<std::uint8_t>& bytes) override;
    bool Streams() const override { return m_stream != nullptr; }
    std::vector<std::uint8_t> NextFrame() override;
    int StreamPauseMs() const override { return m_pauseMs; }

private:
    std::vector<Command> m_commands;
    binarysim::Bytes m_pending;
    StreamFrame m_stream = nullptr;
    int m_pauseMs = 20;
};

/*
 * Keeps incoming bytes between calls and answers each command once all of its bytes are in, while
 * a streaming scale makes a frame on each NextFrame call. A scale built from a stream function has
 * no commands, so OnRequest drops every byte.
 */
#include "BinarySimProtocol.h"

#include <algorithm>

BinarySimProtocol::BinarySimProtocol(std::vector<Command> commands)
    : m_commands(std::move(commands)) {}

BinarySimProtocol::BinarySimProtocol(StreamFrame stream, int pauseMs)
    : m_stream(stream)
    , m_pauseMs(pauseMs) {}

std::vector<std::uint8_t> BinarySimProtocol::OnRequest(const std::vector<std::uint8_t>& bytes) {
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    binarysim::Bytes answer;
    while (!m_pending.empty()) {
        const Command* complete = nullptr;
        bool waiting = false;
        for (const Command& command : m_commands) {
            // A prefix that agrees with the held bytes as far as both go is either complete, the
            // first in list order winning, or still arriving: held 00 00 02 1 2 fits the nine-byte
            // type 0 command and waits.
            const std::size_t compared = std::min(command.prefix.size(), m_pending.size());
            if (!std::equal(command.prefix.begin(), command.prefix.begin() + compared, m_pending.begin()))
                continue;
            if (m_pending.size() >= command.size) {
                complete = &command;
                break;
            }
            waiting = true; // the rest of this command may still be on its way
        }
        if (complete) {
            const binarysim::Bytes held(m_pending.begin(), m_pending.begin() + complete->size);
            m_pending.erase(m_pending.begin(), m_pending.begin() + complete->size);
            // A Silent scale still takes commands off the queue but answers none; a command with
            // no answer function is taken without reply.
            if (Fault() != SimFault::Silent && complete->answer) {
                const auto reply = complete->answer(*this, held);
                answer.insert(answer.end(), reply.begin(), reply.end());
            }
        } else if (waiting) {
            break;
        } else {
            m_pending.erase(m_pending.begin());
        }
    }
    return answer;
}

std::vector<std::uint8_t> BinarySimProtocol::NextFrame() {
    if (Fault() == SimFault::Silent || !m_stream)
        return {};
    return m_stream(Reading(), Fault());
}

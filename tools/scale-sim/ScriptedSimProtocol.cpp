/*
 * Serves one fixed byte string, either as the answer to a request or, through Streaming, as a
 * frame the endpoint sends on its own schedule; the Silent fault empties both paths.
 */
#include "ScriptedSimProtocol.h"

#include <algorithm>

ScriptedSimProtocol::ScriptedSimProtocol(std::vector<std::uint8_t> reply, std::vector<std::uint8_t> trigger)
    : m_reply(std::move(reply))
    , m_trigger(std::move(trigger)) {}

std::unique_ptr<ScriptedSimProtocol> ScriptedSimProtocol::Streaming(std::vector<std::uint8_t> frame,
                                                                    int pauseMs) {
    auto protocol = std::make_unique<ScriptedSimProtocol>(std::move(frame));
    // With m_streams set, OnRequest ignores input and the endpoint pulls NextFrame instead.
    protocol->m_streams = true;
    protocol->m_pauseMs = pauseMs;
    return protocol;
}

std::vector<std::uint8_t> ScriptedSimProtocol::OnRequest(const std::vector<std::uint8_t>& bytes) {
    if (m_streams)
        return {};
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    if (!m_trigger.empty()) {
        // Compared from the back, so the held bytes must end with the trigger; anything before it
        // is allowed and discarded below.
        if (m_pending.size() < m_trigger.size() ||
            !std::equal(m_trigger.rbegin(), m_trigger.rend(), m_pending.rbegin()))
            return {};
    }
    // Cleared even under Silent, so a silenced request is not answered later.
    m_pending.clear();
    if (m_fault == SimFault::Silent)
        return {};
    return m_reply;
}

std::vector<std::uint8_t> ScriptedSimProtocol::NextFrame() {
    return m_fault == SimFault::Silent ? std::vector<std::uint8_t>{} : m_reply;
}

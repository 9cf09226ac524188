#include "PolledTextSimProtocol.h"

#include <algorithm>

namespace {
// Bytes kept while waiting for the end of a request; older ones cannot belong to it.
constexpr std::size_t kPendingLimit = 64;
} // namespace

PolledTextSimProtocol::PolledTextSimProtocol(textsim::Bytes request, textsim::FrameBuilder frame)
    : m_request(std::move(request))
    , m_frame(frame) {}

std::vector<std::uint8_t> PolledTextSimProtocol::OnRequest(const std::vector<std::uint8_t>& bytes) {
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    std::vector<std::uint8_t> answer;
    // Several requests may arrive in one read; each gets its frame.
    for (;;) {
        auto found = std::search(m_pending.begin(), m_pending.end(), m_request.begin(), m_request.end());
        if (found == m_pending.end())
            break;
        m_pending.erase(m_pending.begin(), found + static_cast<std::ptrdiff_t>(m_request.size()));
        if (m_fault != SimFault::Silent) {
            auto frame = m_frame(m_reading, m_fault);
            answer.insert(answer.end(), frame.begin(), frame.end());
        }
    }
    if (m_pending.size() > kPendingLimit)
        m_pending.erase(m_pending.begin(), m_pending.end() - static_cast<std::ptrdiff_t>(kPendingLimit));
    return answer;
}

#pragma once

#include "SimProtocol.h"

// A scale of no particular type: answers a fixed reply once a request ending with the trigger bytes has
// arrived (any bytes when the trigger is empty), or streams a fixed frame. Silent fault: says nothing.
class ScriptedSimProtocol : public SimProtocol {
public:
    ScriptedSimProtocol(std::vector<std::uint8_t> reply, std::vector<std::uint8_t> trigger = {});
    static std::unique_ptr<ScriptedSimProtocol> Streaming(std::vector<std::uint8_t> frame, int pauseMs);

    std::vector<std::uint8_t> OnRequest(const std::vector<std::uint8_t>& bytes) override;
    bool Streams() const override { return m_streams; }
    std::vector<std::uint8_t> NextFrame() override;
    int StreamPauseMs() const override { return m_pauseMs; }

private:
    std::vector<std::uint8_t> m_reply;
    std::vector<std::uint8_t> m_trigger;
    std::vector<std::uint8_t> m_pending;
    bool m_streams = false;
    int m_pauseMs = 20;
};

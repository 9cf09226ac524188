#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What a simulated scale gets wrong on purpose; each protocol decides what the fault means for its frames.
enum class SimFault {
    None,
    Silent,      // answers nothing, streams nothing
    Garbage,     // bytes of the right count that are no frame
    Shifted,     // a stream that starts a few bytes into a frame
    BrokenCheck, // a frame whose check byte or framing byte is wrong
    ErrorStatus, // a well-formed frame that reports the scale's error status
};

// The reading the simulated scale shows.
struct SimReading {
    double weight = 0.0;
    double price = 0.0;
    double cost = 0.0;
    bool stable = true;
};

// One scale type's side of the wire. Called by the endpoint from its thread only, one call at a time.
class SimProtocol {
public:
    virtual ~SimProtocol() = default;

    // Bytes from the driver as they arrive, possibly a request in pieces or several at once. Returns the
    // bytes to answer (none until a whole request is held, or none at all for a streaming type).
    virtual std::vector<std::uint8_t> OnRequest(const std::vector<std::uint8_t>& bytes) = 0;

    // Streaming types send frames on their own: the next one, with the pause after it.
    virtual bool Streams() const { return false; }
    virtual std::vector<std::uint8_t> NextFrame() { return {}; }
    virtual int StreamPauseMs() const { return 20; }

    void SetReading(const SimReading& reading) { m_reading = reading; }
    const SimReading& Reading() const { return m_reading; }
    void SetFault(SimFault fault) { m_fault = fault; }
    SimFault Fault() const { return m_fault; }

protected:
    SimReading m_reading;
    SimFault m_fault = SimFault::None;
};

// The simulator of a scale type number, or null when the type has none (type 6, 20, unknown numbers).
std::unique_ptr<SimProtocol> makeSimProtocol(int type);
// The types of each family of FrameFamilyOf (ScaleTypes.h).
std::unique_ptr<SimProtocol> makeTextSimProtocol(int type);
std::unique_ptr<SimProtocol> makeBinarySimProtocol(int type);

#pragma once

#include "ScaleReading.h"

#include <QByteArray>

#include <memory>

class ScaleWire;
struct ScaleState;

// One polled scale type (all but CAS LP): what its send tick writes and how its reply reads.
class PolledProtocol {
public:
    virtual ~PolledProtocol() = default;

    // The writes of one send tick; false when the last of them wrote nothing.
    virtual bool send(ScaleWire& wire, ScaleState& state) const = 0;
    // The reply in the bytes received so far (`Incomplete` while it is not all there).
    virtual ScaleReading read(const QByteArray& received, int scalesPosPoint) const = 0;
    // What a reply that is not all there by the read tick counts as.
    virtual ScaleReading::Kind shortReply() const { return ScaleReading::Failed; }
};

// Types 0, 1, 2, 3 and 6; null for the CAS LP types and unknown numbers.
std::unique_ptr<PolledProtocol> makePolledProtocol(int type);

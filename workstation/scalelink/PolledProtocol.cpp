/*
 * Maps a scale type number to the object that writes that type's poll request and parses its
 * reply. ScaleLink calls send on each send tick and read whenever bytes arrive or the read tick
 * fires. The classes keep no state of their own. Each send writes a request built in scalereplies,
 * and each read hands the input to the matching parser there, so frame formats are changed in
 * ScaleReplies. Only the Bta60 send touches ScaleState, and only the A12e and Tbe types report a
 * reply still short at the read tick as BrokenFrame rather than Failed.
 */
#include "PolledProtocol.h"

#include "ScaleReplies.h"
#include "ScaleTypes.h"
#include "ScaleWire.h"
#include "station/ScaleState.h"

namespace {

// The price-field channel: after a scale command the page asks for the current code to be written
// back, so the scale shows the good's code again.
class Bta60Protocol : public PolledProtocol {
public:
    bool send(ScaleWire& wire, ScaleState& state) const override {
        // The flag is cleared only when the price write went out, so a failed write is tried again
        // on the next send tick.
        if (state.PriceCodeNowSend == 1) {
            // A positive PriceCodeInfo takes precedence; for example, PriceCodeInfo 0 with
            // PriceCodeValid 42 writes 42.
            const int code = state.PriceCodeInfo > 0 ? state.PriceCodeInfo : state.PriceCodeValid;
            if (wire.write(scalereplies::bta60PriceWrite(code)))
                state.PriceCodeNowSend = 0;
        }
        // Only the request write decides the result, so a price write that failed on its own does
        // not make ScaleLink drop the port.
        return wire.write(scalereplies::bta60Request());
    }
    ScaleReading read(const QByteArray& received, int scalesPosPoint) const override {
        return scalereplies::readBta60(received, scalesPosPoint);
    }
};

class BhCiProtocol : public PolledProtocol {
public:
    bool send(ScaleWire& wire, ScaleState&) const override { return wire.write(scalereplies::bhRequest()); }
    ScaleReading read(const QByteArray& received, int scalesPosPoint) const override {
        return scalereplies::readBhCi(received, scalesPosPoint);
    }
};

class A12eProtocol : public PolledProtocol {
public:
    bool send(ScaleWire& wire, ScaleState&) const override { return wire.write(scalereplies::a12eRequest()); }
    // The decimals setting is not passed on: the text parser reads the decimal point from the
    // reply itself.
    ScaleReading read(const QByteArray& received, int) const override {
        return scalereplies::readA12e(received);
    }
    // BrokenFrame counts toward the failure limit like Failed, but once the limit is passed it
    // does not run the trigger.
    ScaleReading::Kind shortReply() const override { return ScaleReading::BrokenFrame; }
};

class TbeProtocol : public PolledProtocol {
public:
    bool send(ScaleWire& wire, ScaleState&) const override { return wire.write(scalereplies::tbeRequest()); }
    ScaleReading read(const QByteArray& received, int) const override {
        return scalereplies::readTbe(received);
    }
    ScaleReading::Kind shortReply() const override { return ScaleReading::BrokenFrame; }
};

class R320Protocol : public PolledProtocol {
public:
    bool send(ScaleWire& wire, ScaleState&) const override { return wire.write(scalereplies::r320Request()); }
    ScaleReading read(const QByteArray& received, int) const override {
        return scalereplies::readR320(received);
    }
};

} // namespace

// Numbers without a case get null, including the types ScaleLink serves through its own exchange
// object rather than through polling.
std::unique_ptr<PolledProtocol> makePolledProtocol(int type) {
    switch (type) {
    case ScaleTypeBta60:
        return std::make_unique<Bta60Protocol>();
    case ScaleTypeBhCi:
        return std::make_unique<BhCiProtocol>();
    case ScaleTypeA12e:
        return std::make_unique<A12eProtocol>();
    case ScaleTypeTbe:
        return std::make_unique<TbeProtocol>();
    case ScaleTypeR320:
        return std::make_unique<R320Protocol>();
    default:
        return nullptr;
    }
}

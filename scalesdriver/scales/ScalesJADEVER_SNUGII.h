#pragma once

#include "ScalesResult.h"

#include "CTextScales.h"

// Scale type 19: streams lines by itself and is only listened to. A reading is collected from the CR that
// ends one line through the next line's CR LF, 23 bytes, so whatever byte the listening starts on, the
// next CR found puts the frame in step. Each attempt has its own budget, as type 18's does: a line that
// stalls for a moment is waited out, and a silent scale costs every attempt's budget. A reading is the newest
// whole line: with the link kept open between calls, lines that arrived since the last call wait in the
// input, and the oldest of them is long past.
class ScalesJADEVER_SNUGII : public CTextScales {
public:
    ScalesJADEVER_SNUGII();

protected:
    bool DrainsBeforeRequest() const override { return false; }
    void BeginExchange() override;
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;

private:
    StreamBuffer m_stream;
};

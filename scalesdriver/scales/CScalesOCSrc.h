#pragma once

#include "ScalesResult.h"

#include "CPolledScales.h"
#include "FrameCollector.h"

// Scale type 18. Streams 9-byte frames begun by 7F with an exclusive-or check byte; the display's five
// characters carry the decimal point in the shifted form of the digit before it. Delivers the weight as
// displayed and stability. A reading is the newest whole frame: with the link kept open between calls,
// frames that arrived since the last call wait in the input, and the oldest of them is long past.
class CScalesOCSrc : public CPolledScales {
public:
    CScalesOCSrc();

protected:
    bool DrainsBeforeRequest() const override { return false; }
    void BeginExchange() override;
    Attempt WeighOnce(double& weight, double& price, double& cost, int& stable,
                      ScalesResult& result) override;

private:
    StreamBuffer m_stream;
};

/*
 * Supplies the fixed outer steps of a polled weighing. The outputs are preset, the link is
 * ensured, the subclass's WeighOnce is repeated until it reports Finished or the attempts run out,
 * and the connection is then released.
 */
#include "CPolledScales.h"

#include "BinaryFrames.h"
#include "FrameCollector.h"

ScalesResult CPolledScales::Connect() {
    return ConnectWithLine(m_line.parity, m_line.byteSize, m_line.stopBits);
}

void CPolledScales::PresetOutputs(double& weight, double& price, double& cost, int& stable) {
    weight = 0.0;
    price = 0.0;
    cost = 0.0;
    stable = 0;
}

CPolledScales::Attempt CPolledScales::TakeReading(const binaryframes::Reading& reading, double& weight,
                                                  double& price, double& cost, int& stable) {
    weight = reading.weight;
    price = reading.price;
    cost = reading.cost;
    stable = reading.stable;
    return Attempt::Finished;
}

ScalesResult CPolledScales::GetWeight(double& weight, double& price, double& cost, int& stable) {
    PresetOutputs(weight, price, cost, stable);
    // If every attempt returns Retry without touching result, the caller gets NoAnswer.
    ScalesResult result = ScalesResult::NoAnswer;
    if (ScalesResult connected = EnsureConnected(); connected != ScalesResult::Ok)
        return connected;
    try {
        BeginExchange();
        for (int attempt = 0; attempt < Attempts(); ++attempt) {
            if (DrainsBeforeRequest())
                DrainInput(Link());
            if (WeighOnce(weight, price, cost, stable, result) == Attempt::Finished)
                break;
        }
    } catch (const std::exception&) {
        // Any std::exception closes the link and skips ReleaseConnection, so the next call
        // reconnects.
        Disconnect();
        return ScalesResult::LinkFailed;
    }
    // Reached only after a normal exchange, whatever result the attempts left.
    ReleaseConnection();
    return result;
}

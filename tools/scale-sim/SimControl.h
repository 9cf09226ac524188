#pragma once

#include "SimEndpoint.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

// Drives a running simulated scale from text commands, one per line, as typed on the standard input or
// read from a script: what lies on the scale, what its price field holds, how it misbehaves.
class SimControl {
public:
    SimControl(SimEndpoint& sim, std::ostream& out);

    // One command line. False for "quit"; an unknown or malformed command is reported and skipped.
    bool Run(const std::string& line);
    // Every line of a stream until "quit" or its end; false when it ended by "quit".
    bool RunAll(std::istream& in);
    // Reports a price the other side wrote into the scale since the last look.
    void ReportPriceWrites();

    static const char* Help();

private:
    void Say(const std::string& text);

    SimEndpoint& m_sim;
    std::ostream& m_out;
    std::mutex m_outMutex;
    std::mutex m_priceMutex;
    double m_knownPrice = 0.0;
};

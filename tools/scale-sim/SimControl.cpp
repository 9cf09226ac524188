/*
 * Parses one command line at a time and applies it to the endpoint: fault words go straight to
 * SetFault, while weight, price, code and stability edits copy the current reading, change one
 * field and write it back. The last price set here is kept in m_knownPrice, so ReportPriceWrites
 * can tell a price the driver wrote into the scale from one the control set itself. Say serialises
 * output lines so reports and error messages from different threads do not interleave.
 */
#include "SimControl.h"

#include <chrono>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

SimControl::SimControl(SimEndpoint& sim, std::ostream& out)
    : m_sim(sim)
    , m_out(out)
    , m_knownPrice(sim.Reading().price) {}

const char* SimControl::Help() {
    return "commands (standard input, or --script FILE with one per line):\n"
           "  weight KG      put KG kilograms on the scale (a new reading, stable)\n"
           "  unload         take everything off (weight 0)\n"
           "  code N         key N into the price field (read back as N; price N/100)\n"
           "  price P        set the price field in currency units\n"
           "  stable | unstable\n"
           "  silent         stop answering;  answer  answer normally again\n"
           "  garbage | shifted | broken | error-status   answer with that fault\n"
           "  sleep SECONDS  wait (for timed scripts)\n"
           "  quit           end the simulator\n"
           "lines starting with # are comments. A price or code the other side writes into the scale\n"
           "is printed as \"price-field N\".\n";
}

void SimControl::Say(const std::string& text) {
    std::lock_guard lock(m_outMutex);
    m_out << text << std::endl;
}

bool SimControl::Run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    // A blank line or one starting with # is skipped; a successful extraction means command is
    // non-empty, so command[0] is valid.
    if (!(words >> command) || command[0] == '#')
        return true;
    static const std::map<std::string, SimFault> faults = {
        {"answer", SimFault::None},        {"silent", SimFault::Silent},
        {"garbage", SimFault::Garbage},    {"shifted", SimFault::Shifted},
        {"broken", SimFault::BrokenCheck}, {"error-status", SimFault::ErrorStatus}};
    if (command == "quit")
        return false;
    if (const auto fault = faults.find(command); fault != faults.end()) {
        m_sim.SetFault(fault->second);
        return true;
    }
    SimReading reading = m_sim.Reading();
    if (command == "unload") {
        reading.weight = 0.0;
    } else if (command == "stable" || command == "unstable") {
        reading.stable = command == "stable";
    } else {
        double value = 0.0;
        if (!(words >> value) || !std::isfinite(value)) {
            Say("scale-sim: \"" + command + "\" needs a number");
            return true;
        }
        if (command == "weight") {
            reading.weight = value;
        } else if (command == "code") {
            // The code is rounded to an integer and read as hundredths: code 1234 sets price
            // 12.34.
            reading.price = std::round(value) / 100.0;
        } else if (command == "price") {
            reading.price = value;
        } else if (command == "sleep") {
            // Negative seconds are clamped to zero.
            std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, value)));
            return true;
        } else {
            Say("scale-sim: unknown command \"" + command + "\"");
            return true;
        }
    }
    {
        // Setting m_knownPrice and the reading under one lock means ReportPriceWrites never sees
        // the new price without its matching known value, so the control's own change is not
        // reported as a write.
        std::lock_guard lock(m_priceMutex);
        m_knownPrice = reading.price;
        m_sim.SetReading(reading);
    }
    return true;
}

bool SimControl::RunAll(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        if (!Run(line))
            return false;
    return true;
}

void SimControl::ReportPriceWrites() {
    std::lock_guard lock(m_priceMutex);
    const double price = m_sim.Reading().price;
    if (price == m_knownPrice)
        return;
    m_knownPrice = price;
    // Printed in hundredths, the unit of the code command: a price of 12.34 prints as price-field
    // 1234.
    Say("price-field " + std::to_string(std::llround(price * 100.0)));
}

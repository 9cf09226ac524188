#pragma once

#include <iterator>
#include <string_view>

// The workstation's scale types, by their position in its "Тип весов:" list: how the port is set for each
// and the name the simulator serves it under. The workstation's link and the simulator both read this one
// table, so a simulated scale always speaks on the line the workstation opens. 8 data bits and 1 stop bit
// always; parity is even or none.
struct WorkstationScaleLine {
    std::string_view simulatorName;
    int baudRate;
    bool evenParity;
    int sendIntervalMs; // how often the workstation asks
};

inline constexpr WorkstationScaleLine workstationScaleLines[] = {
    {"bta60", 4800, true, 500}, {"bh-ci", 4800, false, 500},    {"a12e", 4800, false, 500},
    {"tbe", 4800, false, 500},  {"cas-lp16", 9600, false, 500}, {"cas-lp15", 9600, false, 300},
    {"r320", 9600, false, 500},
};
inline constexpr int WorkstationScaleTypeCount = static_cast<int>(std::size(workstationScaleLines));

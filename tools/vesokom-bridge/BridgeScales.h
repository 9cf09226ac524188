#pragma once

#include <string>
#include <vector>

struct BridgeScale {
    int num = 0;
    int type = 0;
    std::string port; // a serial port's name, or host:port for a TCP link
};

// The settings file the driver reads when its library lies in `libraryFolder`: the given file, else the
// driver's own lookup (the library's folder, the user's file, the machine's file).
std::string BridgeSettingsPath(const std::string& settingsFile, const std::string& libraryFolder);

// The scales the driver's list holds after loading `path`, in the order of their sections: sections are
// read from SCALES0 up to the first without a number, a type the driver cannot create is left out and a
// repeated number replaces the earlier scale, as the driver's own loading does.
std::vector<BridgeScale> ReadBridgeScales(const std::string& path);

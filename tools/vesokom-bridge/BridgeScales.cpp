/*
 * Finds the settings file the driver would read, and lists its scales from the numbered SCALES
 * sections through CProfileFile.
 */
#include "BridgeScales.h"

#include <CProfileFile.h>
#include <CScalesManager.h>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int kMaxScales = 100;
// The default GetInt returns when a section has no fNum, so reading stops at the first such
// section.
constexpr int kNoNumber = -12345;

} // namespace

std::string BridgeSettingsPath(const std::string& settingsFile, const std::string& libraryFolder) {
    if (!settingsFile.empty())
        return settingsFile;
    // Candidates are tried in order: library folder, then user, then system. If none exists, the
    // user's path is returned even though it does not exist.
    for (const std::string& candidate :
         {libraryFolder + "/settings.ini", UserSettingsPath(), std::string(kSystemSettingsPath)})
        if (::access(candidate.c_str(), F_OK) == 0)
            return candidate;
    return UserSettingsPath();
}

std::vector<BridgeScale> ReadBridgeScales(const std::string& path) {
    const CProfileFile settings(path);
    std::vector<BridgeScale> scales;
    for (int n = 0; n < kMaxScales; ++n) {
        const std::string section = "SCALES" + std::to_string(n);
        BridgeScale scale;
        scale.num = settings.GetInt(section, "fNum", kNoNumber);
        if (scale.num == kNoNumber)
            break;
        scale.type = settings.GetInt(section, "fType", 0);
        // A skipped type does not end the loop, so later sections are still read.
        if (scale.type < 0 || scale.type > 20 || scale.type == 6)
            continue;
        if (settings.GetInt(section, "fIsComPort", 1) != 0)
            scale.port = settings.GetString(section, "fComPortName", "");
        else
            scale.port = settings.GetString(section, "fHost", "127.0.0.1") + ":" +
                         std::to_string(settings.GetInt(section, "fTCPPort", 20108));
        // The later section wins and moves to the end. For numbers 1, 2, 1 in SCALES0..2 the
        // result is [2, 1].
        std::erase_if(scales, [&](const BridgeScale& earlier) { return earlier.num == scale.num; });
        scales.push_back(scale);
    }
    return scales;
}

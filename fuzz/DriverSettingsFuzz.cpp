// The driver's settings.ini reader: any file gives values that read back the same way every time, and
// numbers that follow the integer rule.
#include "FuzzCheck.h"

#include <CProfileFile.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/vesokom-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const CProfileFile settings(path);
    for (int i = 0; i < 4; ++i) {
        const std::string section = "SCALES" + std::to_string(i);
        for (const char* key : {"Type", "Name", "Port", "BaudRate", "TcpPort", "Num", "LeaveConnect"}) {
            const bool has = settings.Has(section, key);
            const std::string text = settings.GetString(section, key, "\x01");
            if (!has)
                FUZZ_CHECK(text == "\x01");
            // Section and key names match without regard to case.
            std::string lower = section;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            FUZZ_CHECK(settings.GetString(lower, key, "\x01") == text);
            // A missing key gives the default; a present one never does unless it says so.
            if (!has) {
                FUZZ_CHECK(settings.GetInt(section, key, 777) == 777);
            } else {
                FUZZ_CHECK(settings.GetInt(section, key, 1) == settings.GetInt(section, key, 2));
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}

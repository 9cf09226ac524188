#include "CScalesManager.h"

#include "CProfileFile.h"
#include "IScalesObject.h"
#include "ScalesFactory.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

std::string LibrarySettingsPath() {
    Dl_info info{};
    std::string binary;
    if (::dladdr(reinterpret_cast<void*>(&LibrarySettingsPath), &info) != 0 && info.dli_fname != nullptr)
        binary = info.dli_fname;
    if (!binary.empty() && binary[0] != '/' && binary.find('/') != std::string::npos) {
        // Loaded by a relative path: relative to the folder the program was in, which is still the current
        // one unless the program moved since.
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) != nullptr)
            binary = std::string(cwd) + "/" + binary;
    }
    if (binary.find('/') == std::string::npos) {
        // Only a bare name is known (or nothing): fall back to the running program's folder.
        char self[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        binary = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./x");
    }
    return binary.substr(0, binary.rfind('/')) + "/settings.ini";
}

std::string UserSettingsPath() {
    // A relative XDG_CONFIG_HOME is not valid and is ignored, as for every other user of the variable.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        return std::string(config) + "/vesokom/settings.ini";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/vesokom/settings.ini";
}

std::string DriverSettingsPath(const std::string& systemFile) {
    for (const std::string& candidate : {LibrarySettingsPath(), UserSettingsPath(), systemFile})
        if (!candidate.empty() && ::access(candidate.c_str(), F_OK) == 0)
            return candidate;
    return UserSettingsPath();
}

CScalesManager::CScalesManager()
    : m_factory(&CreateScalesObject) {}

std::string CScalesManager::SettingsPath() const {
    return m_settingsPath.empty() ? DriverSettingsPath() : m_settingsPath;
}

CScalesManager::~CScalesManager() {
    CloseAll();
}

IScalesObject* CScalesManager::PlaceScales(const char* name, int type, const char* num, int leaveConnect,
                                           ScalesResult& result) {
    result = ScalesResult::Ok;
    if (name == nullptr) {
        result = ScalesResult::LinkFailed;
        return nullptr;
    }
    // A given number replaces the scales with that number only, even when another uses the same name.
    ClosePort(num != nullptr ? num : name);
    int free = -1;
    for (int i = 0; i < kMaxScales && free < 0; ++i)
        if (!m_slots[i])
            free = i;
    if (free < 0) {
        result = ScalesResult::Refused;
        return nullptr;
    }
    std::unique_ptr<IScalesObject> scale(m_factory ? m_factory(type) : nullptr);
    if (!scale) {
        result = ScalesResult::NotSupported;
        return nullptr;
    }
    scale->SetNum(num);
    scale->SetLeaveConnect(leaveConnect);
    scale->SetEventSourceWithPort(m_eventSourceWithPort);
    m_slots[free] = std::move(scale);
    return m_slots[free].get();
}

ScalesResult CScalesManager::AddScales(const char* name, int rateOrPort, int type, bool tcp, const char* num,
                                       int leaveConnect) {
    ScalesResult result = ScalesResult::Ok;
    IScalesObject* added = PlaceScales(name, type, num, leaveConnect, result);
    if (added == nullptr)
        return result;
    return tcp ? added->OpenEthernetPort(name, rateOrPort, m_eventSink)
               : added->OpenPort(name, rateOrPort, m_eventSink);
}

ScalesResult CScalesManager::OpenByName(const char* name, int rateOrPort, int type, bool tcp) {
    return AddScales(name, rateOrPort, type, tcp, nullptr, 0);
}

ScalesResult CScalesManager::ClosePort(const char* text) {
    for (auto& slot : m_slots) {
        if (slot && slot->IsMatch(text)) {
            slot->Disconnect();
            slot.reset();
        }
    }
    return ScalesResult::Ok;
}

void CScalesManager::CloseAll() {
    for (auto& slot : m_slots) {
        if (slot) {
            slot->Disconnect();
            slot.reset();
        }
    }
}

IScalesObject* CScalesManager::FindScales(const char* text) const {
    if (text == nullptr)
        return nullptr;
    for (const auto& slot : m_slots)
        if (slot && slot->IsMatch(text))
            return slot.get();
    return nullptr;
}

ScalesResult CScalesManager::LoadSettings() {
    CloseAll();
    CProfileFile settings(SettingsPath());
    m_eventSourceWithPort = settings.GetInt("DRIVER", "EventSourceWithPort", 0) != 0;
    // Serial scales open one after another, in the order of the file: two sections may name one port.
    // A TCP connect to a scale that does not answer waits out its whole limit, so those are only placed
    // here and connect all at once afterwards; a later section may still replace one placed earlier.
    struct TcpOpen {
        std::string host;
        int port;
    };
    std::map<IScalesObject*, TcpOpen> tcpOpens;
    constexpr int kEndOfList = -12345;
    for (int n = 0; n < kMaxScales; ++n) {
        const std::string section = "SCALES" + std::to_string(n);
        int number = settings.GetInt(section, "fNum", kEndOfList);
        if (number == kEndOfList)
            break;
        const std::string num = std::to_string(number);
        int type = settings.GetInt(section, "fType", 0);
        bool serial = settings.GetInt(section, "fIsComPort", 1) != 0;
        std::string portName = settings.GetString(section, "fComPortName", "");
        int baudRate = settings.GetInt(section, "fComBaudRate", 4800);
        std::string host = settings.GetString(section, "fHost", "127.0.0.1");
        int tcpPort = settings.GetInt(section, "fTCPPort", 20108);
        int leaveConnect = settings.GetInt(section, "fLeaveConnect", 0);
        // The scales this section replaces are about to go; none of them may be connected later.
        for (auto it = tcpOpens.begin(); it != tcpOpens.end();)
            it = it->first->IsMatch(num.c_str()) ? tcpOpens.erase(it) : std::next(it);
        if (serial) {
            AddScales(portName.c_str(), baudRate, type, false, num.c_str(), leaveConnect);
            continue;
        }
        ScalesResult placed = ScalesResult::Ok;
        if (IScalesObject* scale = PlaceScales(host.c_str(), type, num.c_str(), leaveConnect, placed))
            tcpOpens[scale] = {host, tcpPort};
    }
    std::vector<std::thread> connecting;
    for (const auto& slot : m_slots) {
        auto open = slot ? tcpOpens.find(slot.get()) : tcpOpens.end();
        if (open == tcpOpens.end())
            continue;
        IScalesObject* scale = slot.get();
        IScalesEventSink* sink = m_eventSink;
        const TcpOpen& where = open->second;
        const auto run = [scale, sink, &where] {
            scale->OpenEthernetPort(where.host.c_str(), where.port, sink);
        };
        try {
            connecting.emplace_back(run);
        } catch (const std::system_error&) {
            run(); // no thread to spare: this one connects in turn
        }
    }
    for (std::thread& thread : connecting)
        thread.join();
    // Sections meant for scales that gave none (a misspelt first number, types without a class) must not
    // read as a settings file that was loaded.
    if (Count() == 0 && settings.HasSectionStartingWith("SCALES"))
        return ScalesResult::NotFound;
    return ScalesResult::Ok;
}

ScalesResult CScalesManager::GetWeight(const char* text, double& weight, double& price, double& cost,
                                       int& stable) {
    IScalesObject* scale = FindScales(text);
    return scale ? scale->GetWeight(weight, price, cost, stable) : ScalesResult::NotFound;
}

ScalesResult CScalesManager::SetPrice(const char* text, int price) {
    if (price < 0)
        return ScalesResult::NegativePrice;
    IScalesObject* scale = FindScales(text);
    return scale ? scale->SetPrice(price) : ScalesResult::NotFound;
}

ScalesResult CScalesManager::PressT(const char* text) {
    IScalesObject* scale = FindScales(text);
    return scale ? scale->PressT() : ScalesResult::NotFound;
}

ScalesResult CScalesManager::SetZero(const char* text) {
    IScalesObject* scale = FindScales(text);
    return scale ? scale->SetZero() : ScalesResult::NotFound;
}

IScalesObject* CScalesManager::Slot(int index) const {
    return index >= 0 && index < kMaxScales ? m_slots[index].get() : nullptr;
}

int CScalesManager::Count() const {
    int count = 0;
    for (const auto& slot : m_slots)
        count += slot ? 1 : 0;
    return count;
}

#include "CScalesManager.h"

#include "CProfileFile.h"
#include "IScalesObject.h"
#include "ScalesFactory.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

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
    return m_sSettingsPath.empty() ? DriverSettingsPath() : m_sSettingsPath;
}

CScalesManager::~CScalesManager() {
    CloseAll();
}

int CScalesManager::AddScales(const char* name, int rateOrPort, int type, bool tcp, const char* num,
                              int leaveConnect) {
    if (name == nullptr)
        return 1;
    // A given number replaces the scales with that number only, even when another uses the same name.
    ClosePort(num != nullptr ? num : name);
    int free = -1;
    for (int i = 0; i < kMaxScales && free < 0; ++i)
        if (!m_slots[i])
            free = i;
    if (free < 0)
        return 9;
    std::unique_ptr<IScalesObject> scale(m_factory ? m_factory(type) : nullptr);
    if (!scale)
        return 5;
    scale->SetNum(num);
    scale->SetLeaveConnect(leaveConnect);
    IScalesObject* added = scale.get();
    m_slots[free] = std::move(scale);
    return tcp ? added->OpenEthernetPort(name, rateOrPort, m_pEventSink)
               : added->OpenPort(name, rateOrPort, m_pEventSink);
}

int CScalesManager::OpenByName(const char* name, int rateOrPort, int type, bool tcp) {
    return AddScales(name, rateOrPort, type, tcp, nullptr, 0);
}

int CScalesManager::ClosePort(const char* text) {
    for (auto& slot : m_slots) {
        if (slot && slot->IsMatch(text)) {
            slot->Disconnect();
            slot.reset();
        }
    }
    return 0;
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

int CScalesManager::LoadSettings() {
    CloseAll();
    CProfileFile settings(SettingsPath());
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
        if (serial)
            AddScales(portName.c_str(), baudRate, type, false, num.c_str(), leaveConnect);
        else
            AddScales(host.c_str(), tcpPort, type, true, num.c_str(), leaveConnect);
    }
    return 0;
}

int CScalesManager::GetWeight(const char* text, double& weight, double& price, double& cost, int& stable) {
    IScalesObject* scale = FindScales(text);
    return scale ? scale->GetWeight(weight, price, cost, stable) : 8;
}

int CScalesManager::SetPrice(const char* text, int price) {
    if (price < 0)
        return 4;
    IScalesObject* scale = FindScales(text);
    return scale ? scale->SetPrice(price) : 8;
}

int CScalesManager::PressT(const char* text) {
    IScalesObject* scale = FindScales(text);
    return scale ? scale->PressT() : 8;
}

int CScalesManager::SetZero(const char* text) {
    IScalesObject* scale = FindScales(text);
    return scale ? scale->SetZero() : 8;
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

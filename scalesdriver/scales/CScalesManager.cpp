#include "CScalesManager.h"

#include "CProfileFile.h"
#include "IScalesObject.h"
#include "ScalesFactory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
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
    m_setups[free].reset();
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

std::vector<CScalesManager::ScaleSetup> CScalesManager::ReadSections(const CProfileFile& settings) const {
    std::vector<ScaleSetup> sections;
    constexpr int kEndOfList = -12345;
    for (int n = 0; n < kMaxScales; ++n) {
        const std::string section = "SCALES" + std::to_string(n);
        int number = settings.GetInt(section, "fNum", kEndOfList);
        if (number == kEndOfList)
            break;
        ScaleSetup setup;
        setup.num = std::to_string(number);
        setup.type = settings.GetInt(section, "fType", 0);
        setup.tcp = settings.GetInt(section, "fIsComPort", 1) == 0;
        setup.name = setup.tcp ? settings.GetString(section, "fHost", "127.0.0.1")
                               : settings.GetString(section, "fComPortName", "");
        setup.rateOrPort = setup.tcp ? settings.GetInt(section, "fTCPPort", 20108)
                                     : settings.GetInt(section, "fComBaudRate", 4800);
        setup.leaveConnect = settings.GetInt(section, "fLeaveConnect", 0);
        setup.sink = m_eventSink;
        setup.sourceWithPort = m_eventSourceWithPort;
        sections.push_back(std::move(setup));
    }
    return sections;
}

ScalesResult CScalesManager::LoadSettings(const std::function<void(const IScalesObject*)>& beforeClosing) {
    CProfileFile settings(SettingsPath());
    m_eventSourceWithPort = settings.GetInt("DRIVER", "EventSourceWithPort", 0) != 0;
    // The new list is laid out as adding the sections one after another would lay it out: a section
    // replaces the scales answering to its number, and takes the lowest free slot. A scale of the old
    // list whose setup a section repeats exactly moves into the new list as it is, still connected, and
    // calls under way on it go on; only the scales that go are waited for and closed.
    auto old = std::move(m_slots);
    auto oldSetups = std::move(m_setups);
    m_slots = {};
    m_setups = {};
    std::vector<std::unique_ptr<IScalesObject>> leaving;
    std::vector<int> toOpen;
    for (const ScaleSetup& section : ReadSections(settings)) {
        for (int i = 0; i < kMaxScales; ++i) {
            if (m_slots[i] && m_slots[i]->IsMatch(section.num.c_str())) {
                leaving.push_back(std::move(m_slots[i]));
                m_setups[i].reset();
                toOpen.erase(std::remove(toOpen.begin(), toOpen.end(), i), toOpen.end());
            }
        }
        int free = 0;
        while (free < kMaxScales && m_slots[free])
            ++free;
        if (free == kMaxScales)
            continue;
        int same = 0;
        while (same < kMaxScales && !(old[same] && oldSetups[same] == section))
            ++same;
        if (same < kMaxScales) {
            m_slots[free] = std::move(old[same]);
        } else {
            m_slots[free].reset(m_factory ? m_factory(section.type) : nullptr);
            if (!m_slots[free])
                continue;
            m_slots[free]->SetNum(section.num.c_str());
            m_slots[free]->SetLeaveConnect(section.leaveConnect);
            m_slots[free]->SetEventSourceWithPort(m_eventSourceWithPort);
            toOpen.push_back(free);
        }
        m_setups[free] = section;
    }
    for (auto& scale : old)
        if (scale)
            leaving.push_back(std::move(scale));
    for (auto& scale : leaving) {
        if (beforeClosing)
            beforeClosing(scale.get());
        scale->Disconnect();
        scale.reset();
    }
    OpenPlaced(toOpen);
    // Sections meant for scales that gave none (a misspelt first number, types without a class) must not
    // read as a settings file that was loaded.
    if (Count() == 0 && settings.HasSectionStartingWith("SCALES"))
        return ScalesResult::NotFound;
    return ScalesResult::Ok;
}

void CScalesManager::OpenPlaced(const std::vector<int>& slots) {
    // Serial scales open one after another, in the order of the file: two sections may name one port.
    // A TCP connect to a scale that does not answer waits out its whole limit, so those connect all at
    // once.
    std::vector<std::thread> connecting;
    for (int i : slots) {
        IScalesObject* scale = m_slots[i].get();
        const ScaleSetup setup = *m_setups[i];
        if (!setup.tcp) {
            scale->OpenPort(setup.name.c_str(), setup.rateOrPort, setup.sink);
            continue;
        }
        const auto run = [scale, setup] {
            scale->OpenEthernetPort(setup.name.c_str(), setup.rateOrPort, setup.sink);
        };
        try {
            connecting.emplace_back(run);
        } catch (const std::system_error&) {
            run(); // no thread to spare: this one connects in turn
        }
    }
    for (std::thread& thread : connecting)
        thread.join();
}

ScalesResult CScalesManager::GetWeight(const char* text, double& weight, double& price, double& cost,
                                       int& stable) {
    return WeighOn(FindScales(text), weight, price, cost, stable);
}

ScalesResult CScalesManager::SetPrice(const char* text, int price) {
    // A negative price is refused before any lookup, whether a scale answers or not.
    return price < 0 ? ScalesResult::NegativePrice : SetPriceOn(FindScales(text), price);
}

ScalesResult CScalesManager::PressT(const char* text) {
    return PressTOn(FindScales(text));
}

ScalesResult CScalesManager::SetZero(const char* text) {
    return SetZeroOn(FindScales(text));
}

ScalesResult CScalesManager::WeighOn(IScalesObject* scale, double& weight, double& price, double& cost,
                                     int& stable) {
    return scale ? scale->GetWeight(weight, price, cost, stable) : ScalesResult::NotFound;
}

ScalesResult CScalesManager::SetPriceOn(IScalesObject* scale, int price) {
    if (price < 0)
        return ScalesResult::NegativePrice;
    return scale ? scale->SetPrice(price) : ScalesResult::NotFound;
}

ScalesResult CScalesManager::PressTOn(IScalesObject* scale) {
    return scale ? scale->PressT() : ScalesResult::NotFound;
}

ScalesResult CScalesManager::SetZeroOn(IScalesObject* scale) {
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

#pragma once

#include "ScalesResult.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CProfileFile;
class IScalesObject;
class IScalesEventSink;

// The scale list: up to 100 owned scale objects, found by their number or connection name. It has no
// lock; callers use one list from one thread at a time.
class CScalesManager {
public:
    static constexpr int kMaxScales = 100;
    using Factory = std::function<IScalesObject*(int type)>;

    CScalesManager();
    ~CScalesManager();
    CScalesManager(const CScalesManager&) = delete;
    CScalesManager& operator=(const CScalesManager&) = delete;

    // Adds a scale and opens it. With a number, every scale answering to that number is replaced; without
    // one, every scale answering to the name. The scale stays in the list even when its open failed, and
    // its next operation tries again. LinkFailed for a null name, Refused when the list is full,
    // NotSupported without a class for the type, else the open's result.
    ScalesResult AddScales(const char* name, int rateOrPort, int type, bool tcp, const char* num,
                           int leaveConnect);
    // AddScales without a number and with leave-connected off (the add-in's open methods).
    ScalesResult OpenByName(const char* name, int rateOrPort, int type, bool tcp);
    ScalesResult ClosePort(const char* text); // Ok; every scale answering to the text goes
    void CloseAll();
    IScalesObject* FindScales(const char* text) const; // lowest slot first; null when none answers
    // Makes the list one scale per "SCALES<N>" section of the settings file, N = 0, 1, ... until a
    // section has no fNum. A scale whose settings are exactly those of a section stays as it is (still
    // connected, calls on it going on); every other scale is closed, `beforeClosing` being told first,
    // and the new ones are opened. TCP scales connect all at once, so scales that do not answer cost one
    // connect limit together rather than one each. Section "DRIVER", key EventSourceWithPort (0 or 1),
    // says whether events name their scale's connection. Ok; NotFound when the file has SCALES sections
    // but no scale came of them.
    ScalesResult LoadSettings(const std::function<void(const IScalesObject*)>& beforeClosing = {});

    ScalesResult GetWeight(const char* text, double& weight, double& price, double& cost, int& stable);
    ScalesResult SetPrice(const char* text, int price); // NegativePrice before any lookup
    ScalesResult PressT(const char* text);
    ScalesResult SetZero(const char* text);
    // The same on a scale already found (null: none answers), for callers that must not look into the
    // list again while it may be reloaded.
    static ScalesResult WeighOn(IScalesObject* scale, double& weight, double& price, double& cost,
                                int& stable);
    static ScalesResult SetPriceOn(IScalesObject* scale, int price); // NegativePrice before anything else
    static ScalesResult PressTOn(IScalesObject* scale);
    static ScalesResult SetZeroOn(IScalesObject* scale);
    // For the scales created from now on.
    void SetEventSink(IScalesEventSink* sink) { m_eventSink = sink; }
    IScalesEventSink* EventSink() const { return m_eventSink; }

    // The add-in's properties read these; nothing changes them.
    int Weight() const { return m_weight; }
    int Price() const { return m_price; }
    int Cost() const { return m_cost; }
    int IsStab() const { return m_stable; }
    ScalesResult Res() const { return m_result; }

    // The settings file: DriverSettingsPath() at each load unless set otherwise (tests do).
    void SetSettingsPath(std::string path) { m_settingsPath = std::move(path); }
    std::string SettingsPath() const;
    // Replaces the type factory (tests put scale classes of their own in the list).
    void SetFactory(Factory factory) { m_factory = std::move(factory); }

    IScalesObject* Slot(int index) const;
    int Count() const;

private:
    // What a scale of the settings file was made from: a reload keeps a scale whose setup did not change.
    struct ScaleSetup {
        std::string num;
        int type = 0;
        bool tcp = false;
        std::string name;
        int rateOrPort = 0;
        int leaveConnect = 0;
        IScalesEventSink* sink = nullptr;
        bool sourceWithPort = false;
        bool operator==(const ScaleSetup&) const = default;
    };
    std::vector<ScaleSetup> ReadSections(const CProfileFile& settings) const;
    // Opens the scales placed in these slots by a load.
    void OpenPlaced(const std::vector<int>& slots);
    // AddScales without its open; the scale placed, or null with the result in `result`.
    IScalesObject* PlaceScales(const char* name, int type, const char* num, int leaveConnect,
                               ScalesResult& result);

    int m_weight = 0;
    int m_price = 0;
    int m_cost = 0;
    int m_stable = 0;
    ScalesResult m_result = ScalesResult::Refused;
    IScalesEventSink* m_eventSink = nullptr;
    bool m_eventSourceWithPort = false;
    std::array<std::unique_ptr<IScalesObject>, kMaxScales> m_slots;
    std::array<std::optional<ScaleSetup>, kMaxScales> m_setups; // of the scales a load made
    std::string m_settingsPath;
    Factory m_factory;
};

// "settings.ini" in the folder of the binary that holds this code (the driver library), found with dladdr.
std::string LibrarySettingsPath();
// The user's own settings file: $XDG_CONFIG_HOME/vesokom/settings.ini (~/.config/vesokom/settings.ini
// without XDG_CONFIG_HOME or with a relative one).
std::string UserSettingsPath();
// The machine's settings file of the installed driver, a conffile of the package vesokom.
inline constexpr const char* kSystemSettingsPath = "/etc/vesokom/settings.ini";
// The settings file the driver reads: the first of these that exists, and only that one (files are not
// merged): LibrarySettingsPath() (a driver in a folder of its own, such as the build's), then
// UserSettingsPath() (a host may unpack the library into a cache folder of its own, and a user may want
// scales of their own), then systemFile (the installed driver's machine-wide file). When none exists,
// UserSettingsPath(): no scale is loaded.
std::string DriverSettingsPath(const std::string& systemFile = kSystemSettingsPath);

// The library's C entry points: the in-process server's four and the plain scale functions that work
// on the library-wide scale list.
#include "CAddInApp.h"
#include "CAddInFactory.h"
#include "CRegistrar.h"
#include "CRegistryFile.h"
#include "ComAbi.h"
#include "ProgramVersion.h"

#include <CScalesListGate.h>
#include <CScalesManager.h>
#include <ScalesResult.h>

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>

namespace {

// The library's own file, made absolute so that the registry entry does not depend on the directory
// the registering program ran in.
std::string ModulePath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) != nullptr)
        return resolved;
    return info.dli_fname;
}

template <typename Body> auto NoThrow(Body body, decltype(body()) failure) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

constexpr int32_t kOutOfMemoryResult = ResultCode(ScalesResult::LinkFailed);

// Host programs call the plain exports from several threads. A call has its scale to itself, calls on
// different scales run side by side, and a reload (vr1) waits only for the calls on the scales it closes.
CScalesListGate exportGate;

// Runs the call on the scale answering to the number (null when none does), found once under the gate.
template <typename Call> int32_t OnExportScale(int32_t number, Call call) {
    return NoThrow(
        [&] {
            CScalesManager& scales = CAddInApp::Instance().ExportScales();
            const std::string text = std::to_string(number);
            const CScalesListGate::ScaleTurn turn(exportGate, scales, text.c_str());
            return int32_t{ResultCode(call(turn.Scale()))};
        },
        kOutOfMemoryResult);
}

} // namespace

VESOKOM_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_Vesokom))
        return CLASS_E_CLASSNOTAVAILABLE;
    return CAddInFactory::Create(iid, out);
}

VESOKOM_EXPORT HRESULT DllCanUnloadNow() {
    return CAddInApp::Instance().CanUnload() ? S_OK : S_FALSE;
}

VESOKOM_EXPORT HRESULT DllRegisterServer() {
    return NoThrow(
        [] {
            const std::string module = ModulePath();
            if (module.empty())
                return SELFREG_E_CLASS;
            std::string error;
            return CRegistrar::Register(CRegistryFile::DefaultPath(), module, error);
        },
        E_OUTOFMEMORY);
}

VESOKOM_EXPORT HRESULT DllUnregisterServer() {
    return NoThrow(
        [] {
            std::string error;
            return CRegistrar::Unregister(CRegistryFile::DefaultPath(), error);
        },
        E_OUTOFMEMORY);
}

VESOKOM_EXPORT int32_t GetVersionScalesDLL(char* buffer, int32_t size) {
    // A short buffer gets nothing rather than a cut version text that could be taken for a real one.
    if (buffer == nullptr || size < VESOKOM_VERSION_SIZE)
        return 1;
    std::memcpy(buffer, CAddInApp::kVersion, VESOKOM_VERSION_SIZE);
    return 0;
}

// The version callers rely on stays fixed above; this one says which package is installed.
VESOKOM_EXPORT int32_t GetPackageVersionScalesDLL(char* buffer, int32_t size) {
    const size_t length = std::strlen(packageVersion()) + 1;
    if (buffer == nullptr || size < 0 || static_cast<size_t>(size) < length)
        return 1;
    std::memcpy(buffer, packageVersion(), length);
    return 0;
}

VESOKOM_EXPORT int32_t vr1() {
    return NoThrow(
        [] {
            CScalesListGate::ReloadTurn turn(exportGate);
            return int32_t{ResultCode(CAddInApp::Instance().ExportScales().LoadSettings(
                [&](const IScalesObject* closing) { turn.WaitUntilIdle(closing); }))};
        },
        kOutOfMemoryResult);
}

VESOKOM_EXPORT int32_t gw1(int32_t number, double* weight, double* price, double* cost, int32_t* stable) {
    double readWeight = 0.0;
    double readPrice = 0.0;
    double readCost = 0.0;
    int ignoredStable = 0;
    // The caller's stable value is handed straight on: only a scale that reports stability writes it.
    int& readStable = stable != nullptr ? *stable : ignoredStable;
    const int32_t result = OnExportScale(number, [&](IScalesObject* scale) {
        return CScalesManager::WeighOn(scale, readWeight, readPrice, readCost, readStable);
    });
    if (weight != nullptr)
        *weight = readWeight;
    if (price != nullptr)
        *price = readPrice;
    if (cost != nullptr)
        *cost = readCost;
    return result;
}

VESOKOM_EXPORT int32_t pp1(int32_t number, int32_t price) {
    return OnExportScale(number,
                         [&](IScalesObject* scale) { return CScalesManager::SetPriceOn(scale, price); });
}

VESOKOM_EXPORT int32_t pt1(int32_t number) {
    return OnExportScale(number, [](IScalesObject* scale) { return CScalesManager::PressTOn(scale); });
}

// The list takes its sink when its scales are opened; the sink itself stays, only its callback changes.
VESOKOM_EXPORT int32_t se1(PFN_ScalesEventCallback callback, void* context) {
    return NoThrow(
        [&] {
            CAddInApp& app = CAddInApp::Instance();
            app.ExportEvents().Set(callback, context);
            if (callback != nullptr) {
                CScalesListGate::ReloadTurn turn(exportGate);
                app.ExportScales().SetEventSink(&app.ExportEvents());
            }
            return int32_t{0};
        },
        kOutOfMemoryResult);
}

VESOKOM_EXPORT int32_t pz1(int32_t number) {
    return OnExportScale(number, [](IScalesObject* scale) { return CScalesManager::SetZeroOn(scale); });
}

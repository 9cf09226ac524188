/*
 * Loads the vendor driver with dlopen, binds its exports by name and runs every driver call on one
 * worker thread fed by a mutex-guarded job queue. When a settings file is given, Open builds a
 * temporary folder holding symlinks to the library and to that file, and loads the library through
 * it. Events from the library enter through the static OnEvent and go to a handler guarded by its
 * own mutex. Stop clears the event sink and ends the worker thread. The destructor runs Stop
 * before unloading the library, then removes the temporary folder.
 */
#include "DriverLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The cast turns dlsym's object pointer into the function-pointer type. On a miss, error names the
// export, and the short-circuit chain in Open stops at the first one missing.
template <typename T> bool Bind(void* handle, const char* name, T& target, std::string& error) {
    target = reinterpret_cast<T>(::dlsym(handle, name));
    if (target == nullptr)
        error = std::string("the driver has no export ") + name;
    return target != nullptr;
}

} // namespace

void DriverLibrary::Stop() {
    // Hands the same export Open used to register OnEvent a null function and context, before the
    // worker thread is ended.
    if (m_se1 != nullptr)
        m_se1(nullptr, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The join waits for a job that is running. Jobs still queued are cleared only afterwards.
    if (m_thread.joinable())
        m_thread.join();
    m_jobs.clear();
}

DriverLibrary::~DriverLibrary() {
    Stop();
    // The library stops its reader threads and closes its ports when it is unloaded.
    if (m_handle != nullptr)
        ::dlclose(m_handle);
    // remove_all deletes the two symlinks and the folder, not the files they point to.
    if (!m_privateFolder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_privateFolder, ignored);
    }
}

bool DriverLibrary::Open(const std::string& libraryPath, const std::string& settingsFile,
                         std::string& error) {
    std::error_code ec;
    std::string path = fs::absolute(libraryPath, ec).string();
    if (!settingsFile.empty()) {
        const fs::path settings = fs::absolute(settingsFile, ec);
        if (!fs::is_regular_file(settings, ec)) {
            error = "no settings file " + settingsFile;
            return false;
        }
        // mkdtemp replaces the trailing six X's in place with a unique suffix and creates the
        // folder, so pattern then holds its real path.
        std::string pattern = (fs::temp_directory_path(ec) / "vesokom-bridge-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a private folder for the driver";
            return false;
        }
        m_privateFolder = pattern;
        const fs::path link = fs::path(m_privateFolder) / "libVesokom.so";
        // Both link steps write into ec, which is checked only after the second one.
        fs::create_symlink(fs::canonical(path, ec), link, ec);
        fs::create_symlink(settings, fs::path(m_privateFolder) / "settings.ini", ec);
        if (ec) {
            error = "cannot link the driver into " + m_privateFolder + ": " + ec.message();
            return false;
        }
        path = link.string();
    }
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = ::dlerror();
        error = "cannot load the driver " + path + ": " + (why != nullptr ? why : "");
        return false;
    }
    // Taken from the path actually loaded, so with a settings file this is the private folder.
    m_folder = fs::path(path).parent_path().string();
    PFN_GetVersionScalesDLL version = nullptr;
    if (!Bind(m_handle, "GetVersionScalesDLL", version, error) || !Bind(m_handle, "vr1", m_vr1, error) ||
        !Bind(m_handle, "gw1", m_gw1, error) || !Bind(m_handle, "pp1", m_pp1, error) ||
        !Bind(m_handle, "pt1", m_pt1, error) || !Bind(m_handle, "pz1", m_pz1, error) ||
        !Bind(m_handle, "se1", m_se1, error))
        return false;
    // Zero-filled, so the text stays terminated. The version is kept only when the export returns
    // 0; otherwise Version() stays empty.
    char text[64] = {};
    if (version(text, sizeof text) == 0)
        m_version = text;
    // Before the list is loaded: its scales take their event sink when they are opened.
    m_se1(&DriverLibrary::OnEvent, this);
    m_vr1();
    // Started only after every export is bound, so no job can reach a null pointer.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void DriverLibrary::SetEventHandler(EventHandler handler) {
    std::lock_guard lock(m_eventMutex);
    m_eventHandler = std::move(handler);
}

void DriverLibrary::OnEvent(void* self, int32_t num, const char* message, const char* data) {
    auto& driver = *static_cast<DriverLibrary*>(self);
    // Holding the lock keeps SetEventHandler from swapping the handler during a call. Null message
    // or data arrive as empty strings.
    std::lock_guard lock(driver.m_eventMutex);
    if (driver.m_eventHandler)
        driver.m_eventHandler(num, message != nullptr ? message : "", data != nullptr ? data : "");
}

bool DriverLibrary::Submit(std::function<void(DriverLibrary&)> job, std::size_t maxQueued) {
    {
        std::lock_guard lock(m_mutex);
        // maxQueued counts waiting jobs only; a job being run is not among them.
        if (m_jobs.size() >= maxQueued)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

DriverLibrary::Reading DriverLibrary::Weigh(int num) {
    Reading reading;
    int stable = 0;
    // The driver reports stability through an int flag; any nonzero value counts as stable.
    reading.result = m_gw1(num, &reading.weight, &reading.price, &reading.cost, &stable);
    reading.stable = stable != 0;
    return reading;
}

void DriverLibrary::Run() {
    for (;;) {
        std::function<void(DriverLibrary&)> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping is checked before the queue, so jobs still waiting are not run.
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs outside the lock, so Submit can queue more work during a slow weighing.
        job(*this);
    }
}

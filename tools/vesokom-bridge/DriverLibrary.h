#pragma once

#include <ComAbi.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// libVesokom.so loaded by path and driven through its plain exports, as any program would. The exports
// must not be called from two threads at once and a weighing may take a second or more, so every call
// runs on one thread of its own: the network thread hands work over and is told the answer later.
class DriverLibrary {
public:
    struct Reading {
        int result = 0;
        double weight = 0;
        double price = 0;
        double cost = 0;
        bool stable = false;
    };

    DriverLibrary() = default;
    ~DriverLibrary();
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // Loads the library and its scale list. With a settings file the library is opened through a private
    // folder where settings.ini names that file, so the driver reads it by its own lookup.
    bool Open(const std::string& libraryPath, const std::string& settingsFile, std::string& error);
    // The folder the driver looks for settings.ini in first.
    const std::string& LibraryFolder() const { return m_folder; }
    const std::string& Version() const { return m_version; }

    // Where the reader-thread scales' events go: called on their threads, so it must only hand them on.
    using EventHandler = std::function<void(int num, const std::string& message, const std::string& data)>;
    void SetEventHandler(EventHandler handler);

    // Runs `job` on the driver's thread; false when `maxQueued` jobs are already waiting.
    bool Submit(std::function<void(DriverLibrary&)> job, std::size_t maxQueued);

    // Ends the driver's thread and the events; jobs still waiting are dropped. Before anything they
    // answer to goes.
    void Stop();

    // On the driver's thread only.
    Reading Weigh(int num);
    int Tare(int num) { return m_pt1(num); }
    int SetPrice(int num, int hundredths) { return m_pp1(num, hundredths); }
    int Zero(int num) { return m_pz1(num); }

private:
    void Run();
    static void OnEvent(void* self, int32_t num, const char* message, const char* data);

    void* m_handle = nullptr;
    std::string m_folder;
    std::string m_privateFolder;
    std::string m_version;
    PFN_vr1 m_vr1 = nullptr;
    PFN_gw1 m_gw1 = nullptr;
    PFN_pp1 m_pp1 = nullptr;
    PFN_pt1 m_pt1 = nullptr;
    PFN_pz1 m_pz1 = nullptr;
    PFN_se1 m_se1 = nullptr;

    std::mutex m_eventMutex;
    EventHandler m_eventHandler;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(DriverLibrary&)>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

// addin-host: checks a scale through the add-in without the accounting platform. It loads the add-in
// as that platform's host does (COM-style, or through the Native API with --native), runs the calls
// given on the command line or typed at its prompt, and prints each result and every host event as it
// arrives.
#include "CAddInHost.h"
#include "CHostCommands.h"
#include "CNativeHost.h"
#include "ProgramVersion.h"

#include <CRegistrar.h>
#include <CRegistryFile.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: addin-host [options] [call ...]\n"
    "  --progid NAME       the add-in registered under NAME (default AddIn.Vesokom) or a {class id}\n"
    "  --library PATH      the add-in library at PATH instead of the registry\n"
    "  --registry FILE     the registry file (else $VESOKOM_REGISTRY, else ~/.config/vesokom/classes.reg)\n"
    "  --native            drive the library through the platform's Native API (the library from\n"
    "                      --library, else the registered one, else the driver built or installed\n"
    "                      with this tool); it ends by reporting blocks the library left unfreed\n"
    "  --no-profile        offer no IPropertyProfile at Init\n"
    "  --no-events         offer no IAsyncEvent at Init\n"
    "  --wait MS           after the calls, wait MS milliseconds for events before ending\n"
    "  --register PATH     register the add-in library at PATH and end\n"
    "  --unregister PATH   unregister it and end\n"
    "  --version           show the package version and end\n"
    "Each call is one argument, e.g. \"ОткрытьПорт COM1 9600 20\" \"GetWeight COM1\"; without calls\n"
    "they are read from standard input, one per line (type help for the names).\n";

// Events can arrive from the add-in's reader threads while a call's result is being printed, so
// every write goes through this lock to keep lines whole.
std::mutex g_output;

void Print(const std::string& text) {
    std::lock_guard lock(g_output);
    // The flush makes the "> " prompt appear before getline blocks, and makes an event show as
    // soon as it arrives.
    std::cout << text << std::flush;
}

// dlopen looks a bare name up in the system's folders; a technician means the file here.
std::string LibraryArgument(std::string path) {
    // Only a bare name of an existing file in the current folder is changed: "scale.so" present
    // here becomes "./scale.so", while a bare name not found here is left for dlopen to look up in
    // the system folders.
    if (path.find('/') == std::string::npos && ::access(path.c_str(), F_OK) == 0)
        return "./" + path;
    return path;
}

// Calls the library's own registration entry and reports its HRESULT.
int RunRegistration(const std::string& path, const char* entry) {
    // RTLD_NOW makes an unresolved symbol fail here, with dlerror's text, rather than at the first
    // call into the library.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << "addin-host: " << ::dlerror() << "\n";
        return 1;
    }
    // entry is "DllRegisterServer" or "DllUnregisterServer", whichever option main saw last.
    auto function = reinterpret_cast<PFN_DllRegisterServer>(::dlsym(library, entry));
    int status = 1;
    if (function == nullptr) {
        std::cerr << "addin-host: the library exports no " << entry << "\n";
    } else {
        const HRESULT hr = function();
        // The registry file's path is printed because that is where the library registers:
        // --registry has already set the variable it reads.
        std::cout << entry << ": " << CHostCommands::HresultText(hr) << " (" << CRegistryFile::DefaultPath()
                  << ")\n";
        // Exit status 0 only for a succeeding HRESULT; a failing one, a missing entry or an
        // unloadable library all give 1.
        status = SUCCEEDED(hr) ? 0 : 1;
    }
    ::dlclose(library);
    return status;
}

// The driver that came with this tool: build/bin/addin-host beside build/driver/libVesokom.so, or an
// installed PREFIX/bin/addin-host and the driver in PREFIX's library folder.
std::string DriverBesideTool() {
    char self[PATH_MAX] = {};
    // readlink does not terminate the text, so one byte is kept spare and only n bytes are used;
    // on failure the empty path makes the later Load report the error.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string folder(self, static_cast<size_t>(n));
    // Drops the program's own name: "/opt/x/bin/addin-host" becomes "/opt/x/bin".
    folder = folder.substr(0, folder.rfind('/'));
    const std::string built = folder + "/../driver/libVesokom.so";
    if (::access(built.c_str(), F_OK) == 0)
        return built;
    // The second rfind drops the bin folder, so "/opt/x/bin" gives "/opt/x/" followed by the
    // macro, which must be a string literal since it is joined at compile time.
    return folder.substr(0, folder.rfind('/')) + "/" VESOKOM_INSTALLED_DRIVER;
}

// The calls of the command line, or else those read from standard input.
void RunCalls(CHostCommands& commands, const std::vector<std::string>& calls) {
    bool quit = false;
    if (!calls.empty()) {
        for (const std::string& call : calls) {
            // Run sets quit for a quit command, and the remaining command-line calls are then
            // skipped.
            Print(commands.Run(call, quit));
            if (quit)
                break;
        }
        return;
    }
    // The prompt is shown only at a terminal, so piped or redirected input produces only results.
    const bool prompt = ::isatty(STDIN_FILENO) != 0;
    std::string line;
    while (!quit) {
        if (prompt)
            Print("> ");
        // End of input ends the loop just as a quit command does.
        if (!std::getline(std::cin, line))
            break;
        Print(commands.Run(line, quit));
    }
}

void PrintEvent(const HostEvent& event) {
    // One line per event: its source, message and data, separated by spaces.
    Print("event " + event.source + " " + event.message + " " + event.data + "\n");
}

int RunNative(std::string libraryPath, const std::string& progId, long waitMs,
              const std::vector<std::string>& calls) {
    std::string error;
    // A registry miss is not reported: the driver that came with the tool is tried instead, and
    // only a failure to load that one is printed.
    if (libraryPath.empty()) {
        GUID clsid{};
        if (!CRegistrar::FindServer(CRegistryFile::DefaultPath(), progId, clsid, libraryPath, error))
            libraryPath = DriverBesideTool();
    }
    CNativeHost host;
    if (!host.Load(libraryPath, error) || !host.CreateObject(error)) {
        std::cerr << "addin-host: " << error << "\n";
        return 1;
    }
    // The listener is set before Init so that events the library raises during Init are printed
    // too.
    host.Connection().EventLog().SetListener(&PrintEvent);
    const bool initialised = host.Init();
    Print("loaded " + host.LibraryPath() + " (Native API, class " + host.ClassNames() + ", version " +
          std::to_string(host.Info()) + "), Init " + (initialised ? "true" : "false") + "\n");
    CHostCommands commands(host);
    RunCalls(commands, calls);
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    host.Close(); // Done joins the reader threads, so no event arrives after this
    // The counters are read only after Close, so blocks the library frees while shutting down are
    // counted as freed.
    const size_t outstanding = host.Memory().Outstanding();
    const size_t foreign = host.Memory().ForeignFrees();
    if (outstanding != 0 || foreign != 0) {
        std::cerr << "addin-host: the library left " << outstanding << " of " << host.Memory().Allocations()
                  << " blocks unfreed and freed " << foreign << " it was not given\n";
        // Status 3 keeps a memory complaint apart from load failures (1) and option errors (2).
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string progId = VESOKOM_PROGID;
    std::string libraryPath;
    std::string registerPath;
    const char* registrationEntry = nullptr;
    bool native = false;
    long waitMs = 0;
    CHostConnection::Offer offer;
    std::vector<std::string> calls;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value; an option given last without one ends the
        // program with status 2 and the usage.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "addin-host: " << arg << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--progid")
            progId = value();
        else if (arg == "--library")
            libraryPath = LibraryArgument(value());
        else if (arg == "--registry")
            ::setenv("VESOKOM_REGISTRY", value().c_str(), 1); // the library registers where we look
        else if (arg == "--native")
            native = true;
        else if (arg == "--no-profile")
            offer.propertyProfile = false;
        else if (arg == "--no-events")
            offer.asyncEvent = false;
        else if (arg == "--wait")
            waitMs = std::strtol(value().c_str(), nullptr, 10);
        else if (arg == "--register")
            registerPath = LibraryArgument(value()), registrationEntry = "DllRegisterServer";
        else if (arg == "--unregister")
            registerPath = LibraryArgument(value()), registrationEntry = "DllUnregisterServer";
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            printProgramVersion("addin-host");
            return 0;
        } else if (arg.starts_with("--")) {
            std::cerr << "addin-host: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else
            calls.push_back(arg);
    }
    // Registration is checked first, so --register or --unregister ends before any loading, even
    // alongside --native or calls.
    if (registrationEntry != nullptr)
        return RunRegistration(registerPath, registrationEntry);
    if (native)
        return RunNative(libraryPath, progId, waitMs, calls);

    CAddInHost host(offer);
    std::string error;
    // With --library the fixed class id is used and --progid is ignored; otherwise the progid is
    // looked up in the registry file.
    const bool loaded = libraryPath.empty() ? host.LoadRegistered(CRegistryFile::DefaultPath(), progId, error)
                                            : host.LoadLibrary(libraryPath, CLSID_Vesokom, error);
    if (!loaded || !host.CreateObject(error)) {
        std::cerr << "addin-host: " << error << "\n";
        return 1;
    }
    // Set before Init for the same reason as in RunNative: events raised by Init are printed.
    host.Connection().SetListener(&PrintEvent);
    const HRESULT hr = host.Init();
    Print("loaded " + host.LibraryPath() + ", Init " + CHostCommands::HresultText(hr) + "\n");

    CHostCommands commands(host);
    RunCalls(commands, calls);
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    host.Close(); // Done joins the reader threads, so no event arrives after this
    // Status 0 whatever Init returned and however the calls ended; failures show only in the
    // printed text.
    return 0;
}

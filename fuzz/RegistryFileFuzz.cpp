// The registry file: any file either loads or is refused, and what loads saves to a form that loads
// back to the same file; edits of any key, name and value survive a save and a load.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <CRegistryFile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = "/tmp/vesokom-fuzz-registry-" + std::to_string(::getpid());
    const std::string first = base + "-1.reg";
    const std::string second = base + "-2.reg";
    FuzzInput input(data, size);
    std::string error;

    // Half of the input is a file as it may lie on disk.
    writeFile(first, input.text(255));
    CRegistryFile loaded;
    if (loaded.Load(first, error)) {
        FUZZ_CHECK(loaded.Save(second, error));
        const std::string saved = fileText(second);
        CRegistryFile again;
        FUZZ_CHECK(again.Load(second, error));
        FUZZ_CHECK(again.Save(second, error));
        FUZZ_CHECK(fileText(second) == saved);
    }

    // The other half edits a registry; the last value set for each key and name is what reads back.
    CRegistryFile edited;
    struct Entry {
        std::string key, name, value;
    };
    std::vector<Entry> entries;
    while (!input.empty()) {
        Entry e{input.text(16), input.text(8), input.text(32)};
        const bool storable = !e.key.empty() && e.key.find_first_of("\r\n") == std::string::npos;
        FUZZ_CHECK(edited.SetValue(e.key, e.name, e.value) == storable);
        if (storable)
            entries.push_back(e);
    }
    FUZZ_CHECK(edited.Save(first, error));
    CRegistryFile reread;
    FUZZ_CHECK(reread.Load(first, error));
    for (const Entry& e : entries)
        FUZZ_CHECK(reread.Value(e.key, e.name) == edited.Value(e.key, e.name));
    std::remove(first.c_str());
    std::remove(second.c_str());
    return 0;
}

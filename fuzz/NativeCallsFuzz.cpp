// The driver's Native API front-end, driven through its interface as the platform does: indexes of the
// whole 64-bit `long`, names of any text, parameter values of any type in arrays of any length. Every
// entry answers by the tables: an index outside them is no method or property (never one narrowed into
// range: 2^32 + 5 is not GetWeight), a call writes nothing outside its own parameter array and nothing
// at all when it is refused, and every text the component hands over comes from the platform's memory
// manager and is given back.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <AddInTables.h>
#include <NativeAbi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace AddInTables;

class CountingMemory final : public IMemoryManager {
public:
    bool AllocMemory(void** block, unsigned long bytes) override {
        *block = std::malloc(bytes == 0 ? 1 : bytes);
        if (*block != nullptr)
            blocks.insert(*block);
        return *block != nullptr;
    }
    void FreeMemory(void** block) override {
        FUZZ_CHECK(blocks.erase(*block) == 1); // only what this manager handed out
        std::free(*block);
        *block = nullptr;
    }
    std::unordered_set<void*> blocks;
};

// The platform's connection: errors and events are taken and forgotten, so long runs keep no history.
class QuietConnection final : public IAddInDefBase {
public:
    bool AddError(unsigned short, const WCHAR_T*, const WCHAR_T*, long) override { return true; }
    bool Read(WCHAR_T*, tVariant*, long*, WCHAR_T**) override { return false; }
    bool Write(WCHAR_T*, tVariant*) override { return false; }
    bool RegisterProfileAs(WCHAR_T*) override { return true; }
    bool SetEventBufferDepth(long) override { return true; }
    long GetEventBufferDepth() override { return 1; }
    bool ExternalEvent(WCHAR_T*, WCHAR_T*, WCHAR_T*) override { return true; }
    void CleanEventBuffer() override {}
    bool SetStatusLine(WCHAR_T*) override { return true; }
    void ResetStatusLine() override {}
};

struct Component {
    CountingMemory memory;
    QuietConnection connection;
    IComponentBase* object = nullptr;
};

Component& component() {
    static Component* instance = [] {
        auto* created = new Component;
        void* library = ::dlopen(VESOKOM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        const auto getObject = library != nullptr
                                   ? reinterpret_cast<PFN_GetClassObject>(::dlsym(library, "GetClassObject"))
                                   : nullptr;
        const auto names = library != nullptr
                               ? reinterpret_cast<PFN_GetClassNames>(::dlsym(library, "GetClassNames"))
                               : nullptr;
        if (getObject == nullptr || names == nullptr || getObject(names(), &created->object) == 0 ||
            !created->object->Init(&created->connection) ||
            !created->object->setMemManager(&created->memory)) {
            std::fprintf(stderr, "cannot host the driver's Native API component\n");
            std::abort();
        }
        return created;
    }();
    return *instance;
}

// An index the way hosts get them wrong: small ones around the tables, ones that are small only in
// their low 32 bits, and any 64-bit value.
long readIndex(FuzzInput& input) {
    const std::uint8_t form = input.byte();
    const long small = static_cast<std::int8_t>(input.byte()) % 12;
    switch (form % 3) {
    case 0:
        return small;
    case 1:
        return static_cast<long>(static_cast<std::int8_t>(input.byte()) * (1LL << 32) + small);
    default: {
        std::uint64_t raw = 0;
        for (int i = 0; i < 8; ++i)
            raw = raw << 8 | input.byte();
        return static_cast<long>(raw);
    }
    }
}

bool inTable(long index, long count) {
    return index >= 0 && index < count;
}

void release(tVariant& value) {
    if ((value.vt == VTYPE_PWSTR || value.vt == VTYPE_BLOB || value.vt == VTYPE_PSTR) &&
        value.pstrVal != nullptr) {
        void* block = value.pstrVal;
        component().memory.FreeMemory(&block);
    }
    value = tVariant{};
}

void checkName(const WCHAR_T* name, bool expected) {
    FUZZ_CHECK((name != nullptr) == expected);
    if (name != nullptr) {
        void* block = const_cast<WCHAR_T*>(name);
        component().memory.FreeMemory(&block);
    }
}

constexpr TYPEVAR kTypes[] = {VTYPE_EMPTY, VTYPE_NULL,  VTYPE_I2,    VTYPE_I4,      VTYPE_R4,
                              VTYPE_R8,    VTYPE_DATE,  VTYPE_BOOL,  VTYPE_I1,      VTYPE_UI1,
                              VTYPE_UI2,   VTYPE_UI4,   VTYPE_I8,    VTYPE_UI8,     VTYPE_INT,
                              VTYPE_UINT,  VTYPE_PWSTR, VTYPE_ERROR, VTYPE_HRESULT, VTYPE_TM};

// One value; a text points into `texts`, which outlives the call, and its stated length never runs
// past its buffer.
tVariant makeValue(FuzzInput& input, std::vector<std::u16string>& texts) {
    tVariant value{};
    value.vt = kTypes[input.byte() % std::size(kTypes)];
    if (value.vt == VTYPE_PWSTR) {
        const std::string bytes = input.text(32);
        std::u16string text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
        texts.push_back(text);
        value.pwstrVal = texts.back().data();
        value.wstrLen = static_cast<uint32_t>(texts.back().size() - input.byte() % (texts.back().size() + 1));
        return value;
    }
    for (std::size_t i = 0; i < 8; ++i)
        reinterpret_cast<std::uint8_t*>(&value)[i] = input.byte();
    return value;
}

void call(FuzzInput& input, IComponentBase& object, long method) {
    const bool function = input.byte() % 2 == 0;
    const long count = input.byte() % 8;
    // Opening a port would reach for the machine's devices; every other method finds no scale and
    // answers at once.
    if (method == OpenPort || method == OpenEthernetPort)
        return;
    std::vector<std::u16string> texts;
    texts.reserve(16);
    constexpr long Guards = 2;
    std::vector<tVariant> params(static_cast<std::size_t>(count + Guards));
    for (long i = 0; i < count; ++i)
        params[static_cast<std::size_t>(i)] = makeValue(input, texts);
    for (long i = count; i < count + Guards; ++i)
        std::memset(&params[static_cast<std::size_t>(i)], 0xA5, sizeof(tVariant));
    const std::vector<tVariant> before = params;

    tVariant ret{};
    const bool done = function ? object.CallAsFunc(method, &ret, params.data(), count)
                               : object.CallAsProc(method, params.data(), count);
    if (!inTable(method, MethodCount))
        FUZZ_CHECK(!done && std::memcmp(params.data(), before.data(), params.size() * sizeof(tVariant)) == 0);
    // Never past the array the platform passed.
    FUZZ_CHECK(std::memcmp(params.data() + count, before.data() + count, Guards * sizeof(tVariant)) == 0);
    if (!done)
        FUZZ_CHECK(ret.vt == VTYPE_EMPTY);
    release(ret);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IComponentBase& object = *component().object;
    FuzzInput input(data, size);
    while (!input.empty()) {
        const std::uint8_t operation = input.byte();
        const long index = readIndex(input);
        switch (operation % 9) {
        case 0:
            FUZZ_CHECK(object.GetNParams(index) ==
                       (inTable(index, MethodCount) ? kParamCounts[static_cast<std::size_t>(index)] : 0));
            break;
        case 1:
            FUZZ_CHECK(object.HasRetVal(index) == (inTable(index, MethodCount) && index != ClosePort));
            break;
        case 2: {
            const long alias = input.byte() % 4 - 1;
            checkName(object.GetMethodName(index, alias),
                      inTable(index, MethodCount) && (alias == 0 || alias == 1));
            break;
        }
        case 3: {
            const long alias = input.byte() % 4 - 1;
            checkName(object.GetPropName(index, alias),
                      inTable(index, PropertyCount) && (alias == 0 || alias == 1));
            break;
        }
        case 4: {
            tVariant value{};
            FUZZ_CHECK(object.GetPropVal(index, &value) == inTable(index, PropertyCount));
            release(value);
            break;
        }
        case 5: {
            FUZZ_CHECK(object.IsPropReadable(index) == inTable(index, PropertyCount));
            FUZZ_CHECK(!object.IsPropWritable(index));
            tVariant value = tVariant{};
            value.vt = VTYPE_I4;
            FUZZ_CHECK(!object.SetPropVal(index, &value));
            break;
        }
        case 6: {
            tVariant value{};
            FUZZ_CHECK(!object.GetParamDefValue(index, readIndex(input), &value) && value.vt == VTYPE_EMPTY);
            break;
        }
        case 7:
            call(input, object, index);
            break;
        default: {
            // A name of any text, terminated, is found in the tables or not.
            const std::string bytes = input.text(48);
            std::u16string name;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                name += static_cast<char16_t>(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
            const long foundMethod = object.FindMethod(name.c_str());
            const long foundProp = object.FindProp(name.c_str());
            FUZZ_CHECK(foundMethod == -1 || inTable(foundMethod, MethodCount));
            FUZZ_CHECK(foundProp == -1 || inTable(foundProp, PropertyCount));
            break;
        }
        }
    }
    // Everything the component handed over was given back above.
    FUZZ_CHECK(component().memory.blocks.empty());
    return 0;
}

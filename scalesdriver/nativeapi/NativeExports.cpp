// The five C entry points through which the platform's Native API finds and creates the add-in object.
#include "CNativeAddIn.h"
#include "NativeAbi.h"

#include <new>
#include <string_view>

#define VESOKOM_NATIVE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool IsOurClass(const WCHAR_T* name) {
    if (name == nullptr)
        return false;
    const std::u16string_view ours(kNativeClassName);
    // Compared unit by unit, so a text without its zero is not read past our name's length plus one.
    for (size_t i = 0; i <= ours.size(); ++i) {
        const WCHAR_T expected = i < ours.size() ? ours[i] : u'\0';
        if (name[i] != expected)
            return false;
    }
    return true;
}

} // namespace

VESOKOM_NATIVE_EXPORT const WCHAR_T* GetClassNames() {
    return kNativeClassName; // static text, never freed
}

VESOKOM_NATIVE_EXPORT long GetClassObject(const WCHAR_T* name, IComponentBase** object) {
    // An object already in *object is not replaced: it would be lost without its DestroyObject.
    if (object == nullptr || *object != nullptr || !IsOurClass(name))
        return 0;
    try {
        *object = new CNativeAddIn;
        return 1;
    } catch (...) {
        return 0;
    }
}

VESOKOM_NATIVE_EXPORT long DestroyObject(IComponentBase** object) {
    if (object == nullptr || *object == nullptr)
        return -1;
    delete static_cast<CNativeAddIn*>(*object); // closes every link and joins every reader first
    *object = nullptr;
    return 0;
}

VESOKOM_NATIVE_EXPORT AppCapabilities SetPlatformCapabilities(AppCapabilities capabilities) {
    (void)capabilities; // nothing of the platform's extra interfaces is needed
    return eAppCapabilitiesLast;
}

VESOKOM_NATIVE_EXPORT AttachType GetAttachType() {
    return eCanAttachAny;
}

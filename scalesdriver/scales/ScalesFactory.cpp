/*
 * Maps a type number to its scale object by the frame family of the type; the emulator is built
 * here, the others by the family functions.
 */
#include "ScalesFactory.h"

#include "ScaleTypes.h"
#include "ScalesEmulyator.h"

IScalesObject* CreateScalesObject(int type) {
    switch (FrameFamilyOf(type)) {
    case FrameFamily::Text:
        return createTextProtocolScale(type);
    case FrameFamily::Binary:
        return createBinaryProtocolScale(type);
    case FrameFamily::Emulated:
        return new ScalesEmulyator();
    case FrameFamily::None:
        break;
    }
    return nullptr;
}

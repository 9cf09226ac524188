/*
 * Maps a scale type to its simulator through its frame family; emulated types and types with no
 * family get null.
 */
#include "SimProtocol.h"

#include "ScaleTypes.h"

std::unique_ptr<SimProtocol> makeSimProtocol(int type) {
    switch (FrameFamilyOf(type)) {
    case FrameFamily::Text:
        return makeTextSimProtocol(type);
    case FrameFamily::Binary:
        return makeBinarySimProtocol(type);
    case FrameFamily::Emulated: // the emulator has no wire to simulate
    case FrameFamily::None:
        break;
    }
    return nullptr;
}

#include "SimProtocol.h"

std::unique_ptr<SimProtocol> makeBinarySimProtocol(int /*type*/) {
    return nullptr;
}

#include "SimProtocol.h"

std::unique_ptr<SimProtocol> makeTextSimProtocol(int /*type*/) {
    return nullptr;
}

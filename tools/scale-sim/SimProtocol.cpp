#include "SimProtocol.h"

std::unique_ptr<SimProtocol> makeSimProtocol(int type) {
    switch (type) {
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 15:
    case 16:
    case 19:
        return makeTextSimProtocol(type);
    case 0:
    case 1:
    case 4:
    case 10:
    case 13:
    case 14:
    case 17:
    case 18:
        return makeBinarySimProtocol(type);
    default:
        return nullptr;
    }
}

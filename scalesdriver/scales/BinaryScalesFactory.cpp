#include "ScalesFactory.h"

IScalesObject* createBinaryProtocolScale(int /*type*/) {
    return nullptr;
}

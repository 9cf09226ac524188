/*
 * Fixes CTarvikSocket to a stream socket, the kind TCP links need.
 */
#pragma once

#include "CTarvikSocket.h"

class CTarvikClientSocket : public CTarvikSocket {
public:
    CTarvikClientSocket()
        : CTarvikSocket(true) {}
};

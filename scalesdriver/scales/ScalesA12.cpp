/*
 * A text scale polled with its request, answering a fixed frame begun by w; tare and zero send
 * commands.
 */
#include "ScalesA12.h"

ScalesA12::ScalesA12()
    : CTextScales(textframes::kA12Request, FrameSpec::Fixed(textframes::kA12Frame, {'w'}),
                  textframes::decodeA12) {}

ScalesResult ScalesA12::PressT() {
    return SendCommand(textframes::kA12Tare);
}

ScalesResult ScalesA12::SetZero() {
    return SendCommand(textframes::kA12Zero);
}

#include "ScalesA12.h"

ScalesA12::ScalesA12()
    : CTextScales(textframes::kA12Request, FrameSpec::Fixed(textframes::kA12Frame, {'w'}),
                  textframes::decodeA12) {}

int ScalesA12::PressT() {
    return SendCommand(textframes::kA12Tare);
}

int ScalesA12::SetZero() {
    return SendCommand(textframes::kA12Zero);
}

/*
 * Fills the text-scale base with the request, an ETX-ended frame and its decoder; zero is one
 * command.
 */
#include "Scales_KELI.h"

Scales_KELI::Scales_KELI()
    : CTextScales(textframes::kKeliRequest, FrameSpec::Terminated(textframes::kKeliMaxFrame, {0x03}, 10),
                  textframes::decodeKeli) {}

ScalesResult Scales_KELI::SetZero() {
    return SendCommand(textframes::kKeliZero);
}

/*
 * Fills the text-scale base with the request, a fixed frame led by R and its decoder; tare is one
 * command.
 */
#include "ScalesTB1.h"

ScalesTB1::ScalesTB1()
    : CTextScales(textframes::kTb1Request, FrameSpec::Fixed(textframes::kTb1Frame, {'R'}),
                  textframes::decodeTb1) {}

ScalesResult ScalesTB1::PressT() {
    return SendCommand(textframes::kTb1Tare, 150);
}

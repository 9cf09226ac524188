/*
 * Fills the text-scale base with the request, a fixed frame led by a blank and its decoder; tare
 * is one command.
 */
#include "ScalesTBE.h"

ScalesTBE::ScalesTBE()
    : CTextScales(textframes::kTbeRequest, FrameSpec::Fixed(textframes::kTbeFrame, {' '}),
                  textframes::decodeTbe) {}

ScalesResult ScalesTBE::PressT() {
    return SendCommand(textframes::kTbeTare, 150);
}

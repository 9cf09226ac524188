/*
 * A text scale whose fixed answer begins with a blank or minus.
 */
#include "ScalesAxis_BTU.h"

ScalesAxis_BTU::ScalesAxis_BTU()
    : CTextScales(textframes::kAxisRequest, FrameSpec::Fixed(textframes::kAxisFrame, {' ', '-'}),
                  textframes::decodeAxisBtu) {}

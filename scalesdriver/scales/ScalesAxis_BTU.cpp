#include "ScalesAxis_BTU.h"

ScalesAxis_BTU::ScalesAxis_BTU()
    : CTextScales(textframes::kAxisRequest, FixedFrame(textframes::kAxisFrame, {' ', '-'}),
                  textframes::decodeAxisBtu) {}

/*
 * Fills the text-scale base with the request, a CR LF-ended line and its decoder.
 */
#include "Scales_R320.h"

Scales_R320::Scales_R320()
    : CTextScales(textframes::kR320Request,
                  FrameSpec::Terminated(textframes::kR320MaxFrame, {0x0D, 0x0A}, 10),
                  textframes::decodeR320) {}

/*
 * A text scale polled with a request; its fixed answer begins with STX.
 */
#include "ScalesDS2.h"

ScalesDS2::ScalesDS2()
    : CTextScales(textframes::kDs2Request, FrameSpec::Fixed(textframes::kDs2Frame, {0x02}),
                  textframes::decodeDs2) {}

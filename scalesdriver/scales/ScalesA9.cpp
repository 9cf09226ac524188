/*
 * A text scale whose fixed answer frame must begin with STX.
 */
#include "ScalesA9.h"

ScalesA9::ScalesA9()
    : CTextScales(textframes::kA9Request, FrameSpec::Fixed(textframes::kA9Frame, {0x02}),
                  textframes::decodeA9) {}

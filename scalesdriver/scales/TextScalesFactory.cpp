/*
 * Maps a scale type number to a newly allocated object of its class; the function keeps no
 * pointer, so the caller must delete it. Only the eleven numbers listed get an object.
 */
#include "ScalesFactory.h"

#include "ScalesA12.h"
#include "ScalesA9.h"
#include "ScalesAxis_BTU.h"
#include "ScalesDS2.h"
#include "ScalesJADEVER_SNUGII.h"
#include "ScalesTB1.h"
#include "ScalesTBE.h"
#include "ScalesVN_220_Thread_v1107.h"
#include "ScalesVTA_Thread_Sbarco.h"
#include "Scales_KELI.h"
#include "Scales_R320.h"

IScalesObject* createTextProtocolScale(int type) {
    switch (type) {
    case 2:
        return new ScalesTBE();
    case 3:
        return new ScalesTB1();
    case 5:
        return new ScalesVN_220_Thread_v1107();
    case 7:
        return new ScalesA9();
    case 8:
        return new ScalesA12();
    case 9:
        return new ScalesAxis_BTU();
    case 11:
        return new Scales_R320();
    case 12:
        return new ScalesDS2();
    case 15:
        return new ScalesVTA_Thread_Sbarco();
    case 16:
        return new Scales_KELI();
    case 19:
        return new ScalesJADEVER_SNUGII();
    // Every other number, including 1, 4 and any negative, gets nullptr.
    default:
        return nullptr;
    }
}

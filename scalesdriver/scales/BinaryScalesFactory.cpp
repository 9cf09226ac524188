/*
 * Maps a numeric scale type to a new object of the matching binary-protocol class. The caller owns
 * the result.
 */
#include "ScalesFactory.h"

#include "CScalesCamry.h"
#include "CScalesOCSrc.h"
#include "CScalesVTA5.h"
#include "ScalesCAS.h"
#include "ScalesCASLP16.h"
#include "ScalesMASSAK_MK_TB__MK_TH.h"
#include "ScalesVN_220_CI_OLD.h"
#include "ScalesVN_A_CI.h"

IScalesObject* createBinaryProtocolScale(int type) {
    switch (type) {
    case 0:
        return new CScalesVTA5();
    case 1:
        return new ScalesVN_A_CI();
    case 4:
        return new ScalesVN_220_CI_OLD();
    case 10:
        return new ScalesMASSAK_MK_TB__MK_TH();
    case 13:
        return new ScalesCAS();
    case 14:
        return new ScalesCASLP16();
    case 17:
        return new CScalesCamry();
    case 18:
        return new CScalesOCSrc();
    // Any number not listed, such as 2 or 3, gives null.
    default:
        return nullptr;
    }
}

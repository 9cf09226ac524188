/*
 * Checks that each operator right of SignedInOperator has its own fixed bit, and that its check
 * reads the operator's stored GlobalMask when handed -1 but tests any other mask by itself. A
 * table pairs each right's name and expected bit with its getter and its member check. The first
 * test walks the whole table and, for each row, sets GlobalMask before each call. The second test
 * shows that a stored mask grants exactly the bits set in it.
 */
#include "station/SignedInOperator.h"

#include <gtest/gtest.h>

namespace {

// One row per right: `get` is a plain function pointer, so the getters are static; `test` is a
// pointer to a const member check taking a mask.
struct Right {
    const char* name;
    qint32 bit;
    qint32 (*get)();
    bool (SignedInOperator::*test)(qint32) const;
};

// The bits run through the powers of two from 1 to 16384, so no two rights share a bit; `name`
// only labels failure messages.
const Right rights[] = {
    {"ReadConteyner", 1, &SignedInOperator::getPermissionReadConteyner,
     &SignedInOperator::IfPermissionReadConteyner},
    {"ReadConteynerList", 2, &SignedInOperator::getPermissionReadConteynerList,
     &SignedInOperator::IfPermissionReadConteynerList},
    {"ReadReport", 4, &SignedInOperator::getPermissionReadReport, &SignedInOperator::IfPermissionReadReport},
    {"WriteAllConteyners", 8, &SignedInOperator::getPermissionWriteAllConteyners,
     &SignedInOperator::IfPermissionWriteAllConteyners},
    {"ReadUsers", 16, &SignedInOperator::getPermissionReadUsers, &SignedInOperator::IfPermissionReadUsers},
    {"ReadConteynerNames", 32, &SignedInOperator::getPermissionReadConteynerNames,
     &SignedInOperator::IfPermissionReadConteynerNames},
    {"WriteOperations", 64, &SignedInOperator::getPermissionWriteOperations,
     &SignedInOperator::IfPermissionWriteOperations},
    {"WriteDeleteFromOpenCont", 128, &SignedInOperator::getPermissionWriteDeleteFromOpenCont,
     &SignedInOperator::IfPermissionWriteDeleteFromOpenCont},
    {"WriteDoOpenedCont", 256, &SignedInOperator::getPermissionWriteDoOpenedCont,
     &SignedInOperator::IfPermissionWriteDoOpenedCont},
    {"WriteGoods", 512, &SignedInOperator::getPermissionWriteGoods,
     &SignedInOperator::IfPermissionWriteGoods},
    {"WriteUsers", 1024, &SignedInOperator::getPermissionWriteUsers,
     &SignedInOperator::IfPermissionWriteUsers},
    {"WriteConteynersName", 2048, &SignedInOperator::getPermissionWriteConteynersName,
     &SignedInOperator::IfPermissionWriteConteynersName},
    {"WriteScales", 4096, &SignedInOperator::getPermissionWriteScales,
     &SignedInOperator::IfPermissionWriteScales},
    {"WriteSettings", 8192, &SignedInOperator::getPermissionWriteSettings,
     &SignedInOperator::IfPermissionWriteSettings},
    {"ReadOverview", 16384, &SignedInOperator::getPermissionReadOverview,
     &SignedInOperator::IfPermissionReadOverview},
};

TEST(RightsTest, EachRightHasItsBitAndIsTestedAgainstTheRightMask) {
    for (const Right& r : rights) {
        EXPECT_EQ(r.get(), r.bit) << r.name;
        SignedInOperator user;
        user.GlobalMask = 0;
        // With -1 the check falls back to GlobalMask, so a stored mask of 0 grants no right.
        EXPECT_FALSE((user.*r.test)(-1)) << r.name << " with mask 0";
        user.GlobalMask = SignedInOperator::AllRightsMask; // 268435455
        EXPECT_TRUE((user.*r.test)(-1)) << r.name << " with every right";
        // Any other pMask is tested itself, whatever the operator holds.
        EXPECT_FALSE((user.*r.test)(~r.bit)) << r.name << " missing from a stored mask";
        EXPECT_TRUE((user.*r.test)(r.bit)) << r.name << " alone in a stored mask";
        user.GlobalMask = 0;
        // GlobalMask 0 is ignored here because a mask is passed. 2147483647 is the largest qint32,
        // with all 31 low bits set, so it holds every listed bit.
        EXPECT_TRUE((user.*r.test)(2147483647)) << r.name << " in a new operator's mask";
    }
}

TEST(RightsTest, StoredMaskGrantsExactlyItsBits) {
    SignedInOperator user;
    // 64 | 4096 = 4160 holds only WriteOperations and WriteScales, so WriteGoods (512) and
    // WriteSettings (8192) stay refused.
    user.GlobalMask = 64 | 4096; // packing and scale settings only
    EXPECT_TRUE(user.IfPermissionWriteOperations(-1));
    EXPECT_TRUE(user.IfPermissionWriteScales(-1));
    EXPECT_FALSE(user.IfPermissionWriteGoods(-1));
    EXPECT_FALSE(user.IfPermissionWriteSettings(-1));
}

} // namespace

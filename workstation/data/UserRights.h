#pragma once

#include <QtGlobal>

// The rights mask of an operator: one bit per right (tblUsers.fRights).
namespace UserRights {

enum Right : qint32 {
    ReadConteyner = 1 << 0,
    ReadConteynerList = 1 << 1,
    ReadReport = 1 << 2,
    WriteAllConteyners = 1 << 3,
    ReadUsers = 1 << 4,          // defined, never tested
    ReadConteynerNames = 1 << 5, // defined, never tested
    WriteOperations = 1 << 6,
    WriteDeleteFromOpenCont = 1 << 7,
    WriteDoOpenedCont = 1 << 8,
    WriteGoods = 1 << 9,
    WriteUsers = 1 << 10,
    WriteConteynersName = 1 << 11,
    WriteScales = 1 << 12,
    WriteSettings = 1 << 13,
    ReadOverview = 1 << 14,
};

// Every new operator and the seeded "Admin".
constexpr qint32 AllRights = 2147483647;
// An operator signed in automatically, and nobody signed in yet.
constexpr qint32 AutoLoginMask = 0x0FFFFFFF;

constexpr bool granted(qint32 mask, Right right) {
    return (mask & right) == right;
}

} // namespace UserRights

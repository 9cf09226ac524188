#pragma once

#include "data/UserRights.h"

#include <QString>
#include <QtGlobal>

// The operator at the workstation and the rights mask in force. A mask changed on the operators page
// takes effect at that operator's next sign-in, because every guard asks with pMask = -1 at the moment
// it is used.
struct SignedInOperator {
    // The mask of an automatic sign-in, and of nobody signed in yet.
    static constexpr qint32 AllRightsMask = UserRights::AutoLoginMask;

    QString GlobalUserId; // tblUsers.fId as decimal text; empty while nobody is signed in
    QString GlobalUserLogin;
    qint32 GlobalMask = AllRightsMask;

    bool signedIn() const { return !GlobalUserId.isEmpty(); }

    static qint32 getPermissionReadConteyner() { return UserRights::ReadConteyner; }
    static qint32 getPermissionReadConteynerList() { return UserRights::ReadConteynerList; }
    static qint32 getPermissionReadReport() { return UserRights::ReadReport; }
    static qint32 getPermissionReadOverview() { return UserRights::ReadOverview; }
    static qint32 getPermissionWriteAllConteyners() { return UserRights::WriteAllConteyners; }
    static qint32 getPermissionReadUsers() { return UserRights::ReadUsers; }
    static qint32 getPermissionReadConteynerNames() { return UserRights::ReadConteynerNames; }
    static qint32 getPermissionWriteOperations() { return UserRights::WriteOperations; }
    static qint32 getPermissionWriteDeleteFromOpenCont() { return UserRights::WriteDeleteFromOpenCont; }
    static qint32 getPermissionWriteDoOpenedCont() { return UserRights::WriteDoOpenedCont; }
    static qint32 getPermissionWriteGoods() { return UserRights::WriteGoods; }
    static qint32 getPermissionWriteUsers() { return UserRights::WriteUsers; }
    static qint32 getPermissionWriteConteynersName() { return UserRights::WriteConteynersName; }
    static qint32 getPermissionWriteScales() { return UserRights::WriteScales; }
    static qint32 getPermissionWriteSettings() { return UserRights::WriteSettings; }

    // pMask = -1 tests GlobalMask; any other value tests pMask itself (a stored mask on the operators page).
    bool IfPermission(UserRights::Right right, qint32 pMask) const {
        return UserRights::granted(pMask == -1 ? GlobalMask : pMask, right);
    }

    bool IfPermissionReadConteyner(qint32 pMask) const {
        return IfPermission(UserRights::ReadConteyner, pMask);
    }
    bool IfPermissionReadConteynerList(qint32 pMask) const {
        return IfPermission(UserRights::ReadConteynerList, pMask);
    }
    bool IfPermissionReadReport(qint32 pMask) const { return IfPermission(UserRights::ReadReport, pMask); }
    bool IfPermissionReadOverview(qint32 pMask) const {
        return IfPermission(UserRights::ReadOverview, pMask);
    }
    bool IfPermissionWriteAllConteyners(qint32 pMask) const {
        return IfPermission(UserRights::WriteAllConteyners, pMask);
    }
    bool IfPermissionReadUsers(qint32 pMask) const { return IfPermission(UserRights::ReadUsers, pMask); }
    bool IfPermissionReadConteynerNames(qint32 pMask) const {
        return IfPermission(UserRights::ReadConteynerNames, pMask);
    }
    bool IfPermissionWriteOperations(qint32 pMask) const {
        return IfPermission(UserRights::WriteOperations, pMask);
    }
    bool IfPermissionWriteDeleteFromOpenCont(qint32 pMask) const {
        return IfPermission(UserRights::WriteDeleteFromOpenCont, pMask);
    }
    bool IfPermissionWriteDoOpenedCont(qint32 pMask) const {
        return IfPermission(UserRights::WriteDoOpenedCont, pMask);
    }
    bool IfPermissionWriteGoods(qint32 pMask) const { return IfPermission(UserRights::WriteGoods, pMask); }
    bool IfPermissionWriteUsers(qint32 pMask) const { return IfPermission(UserRights::WriteUsers, pMask); }
    bool IfPermissionWriteConteynersName(qint32 pMask) const {
        return IfPermission(UserRights::WriteConteynersName, pMask);
    }
    bool IfPermissionWriteScales(qint32 pMask) const { return IfPermission(UserRights::WriteScales, pMask); }
    bool IfPermissionWriteSettings(qint32 pMask) const {
        return IfPermission(UserRights::WriteSettings, pMask);
    }
};

#pragma once

#include <QString>
#include <QtGlobal>

// The operator at the workstation and the rights mask in force. A mask changed on the operators page
// takes effect at that operator's next sign-in, because every guard asks with pMask = -1 at the moment
// it is used.
struct SignedInOperator {
    // Every right bit that exists, and the mask of an automatic sign-in or of nobody signed in yet.
    static constexpr qint32 AllRightsMask = 0x0FFFFFFF;

    QString GlobalUserId; // tblUsers.fId as decimal text; empty while nobody is signed in
    QString GlobalUserLogin;
    qint32 GlobalMask = AllRightsMask;

    bool signedIn() const { return !GlobalUserId.isEmpty(); }

    static qint32 getPermissionReadConteyner() { return 1; }
    static qint32 getPermissionReadConteynerList() { return 2; }
    static qint32 getPermissionReadReport() { return 4; }
    static qint32 getPermissionWriteAllConteyners() { return 8; }
    static qint32 getPermissionReadUsers() { return 16; }
    static qint32 getPermissionReadConteynerNames() { return 32; }
    static qint32 getPermissionWriteOperations() { return 64; }
    static qint32 getPermissionWriteDeleteFromOpenCont() { return 128; }
    static qint32 getPermissionWriteDoOpenedCont() { return 256; }
    static qint32 getPermissionWriteGoods() { return 512; }
    static qint32 getPermissionWriteUsers() { return 1024; }
    static qint32 getPermissionWriteConteynersName() { return 2048; }
    static qint32 getPermissionWriteScales() { return 4096; }
    static qint32 getPermissionWriteSettings() { return 8192; }

    // pMask = -1 tests GlobalMask; any other value tests pMask itself (a stored mask on the operators page).
    bool IfPermission(qint32 right, qint32 pMask) const {
        const qint32 mask = pMask == -1 ? GlobalMask : pMask;
        return (mask & right) == right;
    }

    bool IfPermissionReadConteyner(qint32 pMask) const {
        return IfPermission(getPermissionReadConteyner(), pMask);
    }
    bool IfPermissionReadConteynerList(qint32 pMask) const {
        return IfPermission(getPermissionReadConteynerList(), pMask);
    }
    bool IfPermissionReadReport(qint32 pMask) const { return IfPermission(getPermissionReadReport(), pMask); }
    bool IfPermissionWriteAllConteyners(qint32 pMask) const {
        return IfPermission(getPermissionWriteAllConteyners(), pMask);
    }
    bool IfPermissionReadUsers(qint32 pMask) const { return IfPermission(getPermissionReadUsers(), pMask); }
    bool IfPermissionReadConteynerNames(qint32 pMask) const {
        return IfPermission(getPermissionReadConteynerNames(), pMask);
    }
    bool IfPermissionWriteOperations(qint32 pMask) const {
        return IfPermission(getPermissionWriteOperations(), pMask);
    }
    bool IfPermissionWriteDeleteFromOpenCont(qint32 pMask) const {
        return IfPermission(getPermissionWriteDeleteFromOpenCont(), pMask);
    }
    bool IfPermissionWriteDoOpenedCont(qint32 pMask) const {
        return IfPermission(getPermissionWriteDoOpenedCont(), pMask);
    }
    bool IfPermissionWriteGoods(qint32 pMask) const { return IfPermission(getPermissionWriteGoods(), pMask); }
    bool IfPermissionWriteUsers(qint32 pMask) const { return IfPermission(getPermissionWriteUsers(), pMask); }
    bool IfPermissionWriteConteynersName(qint32 pMask) const {
        return IfPermission(getPermissionWriteConteynersName(), pMask);
    }
    bool IfPermissionWriteScales(qint32 pMask) const {
        return IfPermission(getPermissionWriteScales(), pMask);
    }
    bool IfPermissionWriteSettings(qint32 pMask) const {
        return IfPermission(getPermissionWriteSettings(), pMask);
    }
};

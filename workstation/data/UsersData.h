#pragma once

#include "DbSession.h"
#include "StringGrid.h"

#include <QString>
#include <QStringList>

// Operators (tblUsers): lists, one operator's record, password check and automatic sign-in, new,
// change, password and delete.
class UsersData {
public:
    explicit UsersData(DbSession& session)
        : session(session) {}

    // Every operator ordered by login: columns fId and fLogin; the operator numbered selectPos (not 0)
    // is selected.
    void selectUsersToList(StringGrid& list, qint64 selectPos);
    // The logins ordered as above; the sign-in dialog selects the first (selectPos is not used).
    QStringList selectUsersToListComboBox(qint64 selectPos);
    // 1 with the four outputs set; 0 with all four emptied when there is no such operator.
    int GetUserParameters(const QString& pId, QString& pLogin, QString& pFullName, QString& pPass,
                          QString& pRights);
    // True with the operator's number, login and rights; false with pRights "0" and the other outputs
    // untouched. A legacy digest is checked by its old rule and kept: see hasLegacyPassword.
    bool isValidUser(const QString& pUser, const QString& pPass, QString& sUserId, QString& sLogin,
                     QString& pRights);
    // True, with that operator's number and login, when the only operator has an empty password.
    bool IsAutoLogin(QString& sUserId, QString& sLogin);
    // Whether the operator's stored digest is still of the legacy kind, which lets any password of the
    // same short length in; such an operator should be given a new password.
    bool hasLegacyPassword(const QString& pId);
    // Stores a new (Argon2id) digest; returns the connection's last inserted row number, which an update
    // leaves.
    qint64 SetUserPassword(const QString& pId, const QString& pPass);
    // Login and full name both become userName.
    void SetUserParams(const QString& pId, const QString& userName, qint32 pMask);
    // "Новый оператор" with an empty password and every right; returns its fId.
    qint64 CreateNewUser();
    // 0 deleted; 1 refused because the operator packed items or opened containers.
    int DeleteUser(const QString& pId);

protected:
    DbSession& session;
};

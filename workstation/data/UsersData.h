#pragma once

#include "DbSession.h"
#include "StringGrid.h"

#include <QString>
#include <QStringList>

// What a sign-in attempt came to. waitSeconds: for Waiting, how long the operator must still wait; for
// WrongPassword, how long before the next attempt is taken (0: at once).
struct SignInResult {
    enum class Outcome { Accepted, WrongPassword, Waiting };
    Outcome outcome = Outcome::WrongPassword;
    int waitSeconds = 0;
    int failures = 0; // wrong passwords in a row, this one included
    QString userId;
    QString login;
    QString rights = QStringLiteral("0");
};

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
    // The sign-in dialog's check. Wrong passwords in a row are counted per operator in the database, so
    // that ending and restarting the program does not start the count again; from the fifth on, the
    // operator must wait before the next attempt, longer each time (signInDelaySeconds), and an attempt
    // made sooner is refused without looking at the password. A right password clears the count. A
    // database that cannot be written (read-only) signs in as before, without the count.
    SignInResult signIn(const QString& pUser, const QString& pPass, qint64 nowSecondsSinceEpoch);
    // The wait after `failures` wrong passwords in a row.
    static int signInDelaySeconds(int failures);
    // Whether the operator still exists: one deleted by another workstation must not go on packing.
    bool userExists(const QString& pId);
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

private:
    int signInFailures(const QStringList& ids, qint64 now, int& waitSeconds);
    int recordSignInFailure(const QStringList& ids, qint64 now);
    void clearSignInFailures(const QString& id);
};

#pragma once

#include "DbSession.h"
#include "StringGrid.h"

#include <QString>
#include <QStringList>

#include <optional>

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

// An operator as the sign-in knows them: number (tblUsers.fId) and login.
struct UserLogin {
    QString id;
    QString login;
};

// An operator's record as the operators page edits it; password is the stored digest.
struct UserRecord {
    QString login;
    QString fullName;
    QString password;
    QString rights;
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
    // None when there is no such operator.
    std::optional<UserRecord> GetUserParameters(const QString& pId);
    // The operator of that login and password with their rights (tblUsers.fRights); none when no operator
    // has both. A legacy digest is checked by its old rule and kept: see hasLegacyPassword. No wait and no
    // count of wrong passwords: the sign-in dialog uses signIn.
    struct ValidUser {
        UserLogin user;
        QString rights;
    };
    std::optional<ValidUser> isValidUser(const QString& pUser, const QString& pPass);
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
    // The only operator, when there is only one and their password is empty.
    std::optional<UserLogin> IsAutoLogin();
    // Whether the operator's stored digest is still of the legacy kind, which lets any password of the
    // same short length in; such an operator should be given a new password.
    bool hasLegacyPassword(const QString& pId);
    // Stores a new (Argon2id) digest.
    void SetUserPassword(const QString& pId, const QString& pPass);
    // Login and full name both become userName.
    void SetUserParams(const QString& pId, const QString& userName, qint32 pMask);
    // "Новый оператор" with an empty password and every right; returns its fId.
    qint64 CreateNewUser();
    // 0 deleted; 1 refused because the operator packed items or opened containers.
    int DeleteUser(const QString& pId);

protected:
    DbSession& session;

private:
    // Of the operators ids (those of one login): the most wrong passwords in a row any has, and the
    // longest wait any must still keep.
    struct Failures {
        int count = 0;
        int waitSeconds = 0;
    };
    Failures signInFailures(const QStringList& ids, qint64 now);
    // Counts a wrong password for each of ids; the count after it.
    int recordSignInFailure(const QStringList& ids, qint64 now);
    void clearSignInFailures(const QString& id);
};

#include "UsersData.h"

#include "DbError.h"
#include "NumberText.h"
#include "PasswordDigest.h"
#include "SqlDialect.h"
#include "UserRights.h"
#include "UsersStatements.h"

#include <algorithm>

void UsersData::selectUsersToList(StringGrid& list, qint64 selectPos) {
    list.clear();
    list.setColumnCount(2);
    const QueryResult rows = session.db.query(UsersStatements::list);
    const QString selectText = QString::number(selectPos);
    for (int r = 0; r < rows.rowCount(); ++r) {
        list.appendRow({rows.value(r, 0), rows.value(r, 1)});
        if (selectPos != 0 && list.selectedRow < 0 && rows.value(r, 0) == selectText)
            list.selectedRow = r;
    }
}

QStringList UsersData::selectUsersToListComboBox(qint64) {
    const QueryResult rows = session.db.query(UsersStatements::list);
    QStringList logins;
    for (int r = 0; r < rows.rowCount(); ++r)
        logins << rows.value(r, 1);
    return logins;
}

std::optional<UserRecord> UsersData::GetUserParameters(const QString& pId) {
    const QueryResult rows = session.db.query(UsersStatements::user, {NumberText::toSqlNumber(pId)});
    if (rows.isEmpty())
        return std::nullopt;
    return UserRecord{rows.value(0, "fLogin"), rows.value(0, "fFullName"), rows.value(0, "fPass"),
                      rows.value(0, "fRights")};
}

std::optional<UsersData::ValidUser> UsersData::isValidUser(const QString& pUser, const QString& pPass) {
    // The login still compares by the column's NOCASE collation; the digest is checked here, since an
    // Argon2id string carries its own salt and cannot be compared in the statement.
    const QueryResult rows = session.db.query(UsersStatements::byLogin, {pUser});
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString stored = rows.value(r, "fPass");
        if (PasswordDigest::exceedsCostLimits(stored))
            throw DbError(QStringLiteral("Пароль оператора \"%1\" сохранён в недопустимом виде. Попросите "
                                         "администратора задать пароль заново.")
                              .arg(rows.value(r, "fLogin")));
        if (!PasswordDigest::matches(stored, pPass))
            continue;
        // A legacy digest stays as it is: its check never proves the whole password (up to 11
        // characters only the length counts, beyond that only the first bytes), so replacing it here
        // could store a wrong password's digest and lock the real one out. A new password replaces it.
        return ValidUser{{rows.value(r, "fId"), rows.value(r, "fLogin")}, rows.value(r, "fRights")};
    }
    return std::nullopt;
}

int UsersData::signInDelaySeconds(int failures) {
    // Four slips in a row cost nothing; from the fifth on, each wrong password doubles the wait.
    constexpr int FreeFailures = 4;
    constexpr int FirstDelay = 15;
    constexpr int LongestDelay = 300;
    if (failures <= FreeFailures)
        return 0;
    const int doublings = std::min(failures - FreeFailures - 1, 8);
    return std::min(FirstDelay << doublings, LongestDelay);
}

UsersData::Failures UsersData::signInFailures(const QStringList& ids, qint64 now) {
    Failures failures;
    if (!session.db.tableExists(QStringLiteral("tblSignInFailures")))
        return failures;
    for (const QString& id : ids) {
        const QueryResult rows = session.db.query(UsersStatements::failures, {NumberText::toSqlNumber(id)});
        if (rows.isEmpty())
            continue;
        const int count = rows.value(0, 0).toInt();
        const qint64 last = rows.value(0, 1).toLongLong();
        const int delay = signInDelaySeconds(count);
        // A clock set back (or another station's clock ahead) never makes the wait longer than its step.
        const qint64 left = std::clamp<qint64>(last + delay - now, 0, delay);
        failures.count = std::max(failures.count, count);
        failures.waitSeconds = std::max(failures.waitSeconds, int(left));
    }
    return failures;
}

int UsersData::recordSignInFailure(const QStringList& ids, qint64 now) {
    session.db.exec(session.db.dialect().signInFailuresTable());
    Transaction t(session.db);
    for (const QString& id : ids)
        session.db.exec(UsersStatements::recordFailure, {NumberText::toSqlNumber(id), now});
    t.commit();
    return signInFailures(ids, now).count;
}

void UsersData::clearSignInFailures(const QString& id) {
    if (session.db.tableExists(QStringLiteral("tblSignInFailures")))
        session.db.writeInTransaction(UsersStatements::clearFailures, {NumberText::toSqlNumber(id)});
}

SignInResult UsersData::signIn(const QString& pUser, const QString& pPass, qint64 nowSecondsSinceEpoch) {
    SignInResult result;
    QStringList ids;
    const QueryResult rows = session.db.query(UsersStatements::idsByLogin, {pUser});
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.value(r, 0);
    const Failures before = signInFailures(ids, nowSecondsSinceEpoch);
    result.failures = before.count;
    result.waitSeconds = before.waitSeconds;
    // Refused before the password is looked at, so waiting cannot be skipped by guessing faster.
    if (result.waitSeconds > 0) {
        result.outcome = SignInResult::Outcome::Waiting;
        return result;
    }
    if (const std::optional<ValidUser> valid = isValidUser(pUser, pPass)) {
        result.outcome = SignInResult::Outcome::Accepted;
        result.userId = valid->user.id;
        result.login = valid->user.login;
        result.rights = valid->rights;
        result.failures = 0;
        try {
            clearSignInFailures(result.userId);
        } catch (const DbError&) {
            // A read-only database keeps its count; the operator is signed in all the same.
        }
        return result;
    }
    result.outcome = SignInResult::Outcome::WrongPassword;
    if (ids.isEmpty())
        return result;
    try {
        result.failures = recordSignInFailure(ids, nowSecondsSinceEpoch);
    } catch (const DbError&) {
        // A read-only database cannot count; the password was wrong all the same.
        ++result.failures;
    }
    result.waitSeconds = signInDelaySeconds(result.failures);
    return result;
}

bool UsersData::userExists(const QString& pId) {
    return !session.db.query(UsersStatements::exists, {NumberText::toSqlNumber(pId)}).isEmpty();
}

std::optional<UserLogin> UsersData::IsAutoLogin() {
    const QueryResult rows = session.db.query(UsersStatements::passwords);
    if (rows.rowCount() != 1 || !PasswordDigest::matches(rows.value(0, "fPass"), QString()))
        return std::nullopt;
    return UserLogin{rows.value(0, "fId"), rows.value(0, "fLogin")};
}

bool UsersData::hasLegacyPassword(const QString& pId) {
    const QueryResult rows = session.db.query(UsersStatements::password, {NumberText::toSqlNumber(pId)});
    return !rows.isEmpty() && PasswordDigest::isLegacy(rows.value(0, 0));
}

void UsersData::SetUserPassword(const QString& pId, const QString& pPass) {
    const SqlValue id = NumberText::toSqlNumber(pId);
    const QString digest = PasswordDigest::make(pPass);
    session.db.writeInTransaction(UsersStatements::setPassword, {digest, id});
}

void UsersData::SetUserParams(const QString& pId, const QString& userName, qint32 pMask) {
    const SqlValue id = NumberText::toSqlNumber(pId);
    Transaction t(session.db);
    session.db.exec(UsersStatements::setParams, {userName, userName, qint64(pMask), id});
    t.commit();
}

qint64 UsersData::CreateNewUser() {
    const QString digest = PasswordDigest::make(QString());
    return session.db.writeInTransaction(
        UsersStatements::insert,
        {QStringLiteral("Новый оператор"), QString(), digest, qint64(UserRights::AllRights)});
}

int UsersData::DeleteUser(const QString& pId) {
    const SqlValue id = NumberText::toSqlNumber(pId);
    if (!session.db.query(UsersStatements::packedOnce, {id, id}).isEmpty())
        return 1;
    if (!session.db.query(UsersStatements::openedContainer, {id}).isEmpty())
        return 1;
    Transaction t(session.db);
    session.db.exec(UsersStatements::remove, {id});
    t.commit();
    return 0;
}

#pragma once

#include <QLatin1StringView>

// The statements of the operators' table and of the sign-in failures, each written once for the
// operations and the benchmarks. "?" marks a parameter, bound in the order the statement names it; the
// texts are byte for byte what databases written before have seen, which is why their spacing is kept as
// it is.
namespace UsersStatements {

inline constexpr QLatin1StringView list("SELECT fId, fLogin FROM tblUsers ORDER BY fLogin;");

inline constexpr QLatin1StringView user("SELECT * FROM tblUsers WHERE fId = ?;");

// The login compares by the column's NOCASE collation.
inline constexpr QLatin1StringView
    byLogin("SELECT fId, fLogin, fRights, fPass  FROM tblUsers  WHERE fLogin=? ORDER BY fId");

inline constexpr QLatin1StringView idsByLogin("SELECT fId FROM tblUsers WHERE fLogin=? ORDER BY fId");

inline constexpr QLatin1StringView exists("SELECT fId FROM tblUsers WHERE fId = ?;");

// Every operator with a digest, to tell whether the only one has an empty password.
inline constexpr QLatin1StringView passwords("SELECT fId, fLogin, fPass FROM tblUsers ORDER BY fLogin;");

inline constexpr QLatin1StringView password("SELECT fPass FROM tblUsers WHERE fId = ?;");

inline constexpr QLatin1StringView setPassword("UPDATE  tblUsers SET fPass=? WHERE fId = ?;");

// Login, full name, rights, then the operator's number.
inline constexpr QLatin1StringView
    setParams("UPDATE  tblUsers SET  fLogin=? ,fFullName=? ,fRights=? WHERE fId = ?;");

inline constexpr QLatin1StringView
    insert("INSERT INTO tblUsers(fLogin, fFullName, fPass, fRights) VALUES (?, ?, ?, ?);");

// One row answers each question; an operator's journal may hold thousands of items.
inline constexpr QLatin1StringView
    packedOnce("SELECT fId FROM tblOperations WHERE fOperatorID = ? OR fUserId = ? LIMIT 1;");
inline constexpr QLatin1StringView openedContainer("SELECT fId FROM tblBox WHERE fUserId = ? LIMIT 1;");

inline constexpr QLatin1StringView remove("DELETE FROM tblUsers WHERE fId =?;");

// Wrong passwords in a row and the moment of the last, per operator.
inline constexpr QLatin1StringView
    failures("SELECT fFailures, fLastFailure FROM tblSignInFailures WHERE fUserId = ?;");

inline constexpr QLatin1StringView
    recordFailure("INSERT INTO tblSignInFailures (fUserId, fFailures, fLastFailure) VALUES (?, 1, ?) "
                  "ON CONFLICT (fUserId) DO UPDATE SET fFailures = tblSignInFailures.fFailures + 1, "
                  "fLastFailure = excluded.fLastFailure;");

inline constexpr QLatin1StringView clearFailures("DELETE FROM tblSignInFailures WHERE fUserId = ?;");

} // namespace UsersStatements

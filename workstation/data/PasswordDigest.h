#pragma once

#include <QString>

// Operators' password digests as stored in tblUsers.fPass.
namespace PasswordDigest {

// A new digest: an Argon2id string with its own random salt.
QString make(const QString& password);

// Whether stored is a legacy digest (32 hex digits) rather than an Argon2id string.
bool isLegacy(const QString& stored);

// Whether password matches the stored digest of either kind. A legacy digest is checked by its old
// rule, which makes every password of up to 11 characters match every other of the same length and
// beyond that checks only the password's first n-11 bytes; it stays until a new password is set.
bool matches(const QString& stored, const QString& password);

} // namespace PasswordDigest

#pragma once

#include <QString>

// Operators' password digests as stored in tblUsers.fPass.
namespace PasswordDigest {

// A new digest: an Argon2id string with its own random salt.
QString make(const QString& password);

// Whether stored is a legacy digest (32 hex digits) rather than an Argon2id string.
bool isLegacy(const QString& stored);

// Whether an Argon2 digest asks for more memory or passes than sign-in can afford (a few times what this
// program writes). Such a digest, found in a file made elsewhere or tampered with, would stall every
// sign-in; it is refused without being computed, and the password has to be set again.
bool exceedsCostLimits(const QString& stored);

// Whether password matches the stored digest of either kind; never for a digest over the cost limits. A
// legacy digest is checked by its old rule, which makes every password of up to 11 characters match every
// other of the same length and beyond that checks only the password's first n-11 bytes; it stays until a
// new password is set.
bool matches(const QString& stored, const QString& password);

} // namespace PasswordDigest

#include "PasswordDigest.h"

#include "DbError.h"
#include "MD5Hash.h"

#include <QRegularExpression>

#include <sodium.h>

namespace PasswordDigest {

namespace {

// Prefixed to the password in legacy digests; part of the old file format, so it cannot change.
const QString legacySalt = QStringLiteral("Kestrelhawk");

void initSodium() {
    if (sodium_init() < 0)
        throw DbError(QStringLiteral("Не удалось подготовить проверку паролей (libsodium)."));
}

QString hash(const QString& password) {
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("Недостаточно памяти для вычисления хеша пароля."));
    return QString::fromLatin1(out);
}

} // namespace

QString make(const QString& password) {
    // Every new database and every new operator starts with the empty password, which is no secret;
    // hashing it once per run keeps creating databases quick without weakening any real password.
    if (password.isEmpty()) {
        static const QString emptyDigest = hash(QString());
        return emptyDigest;
    }
    return hash(password);
}

bool isLegacy(const QString& stored) {
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return hex32.match(stored).hasMatch();
}

bool exceedsCostLimits(const QString& stored) {
    static const QRegularExpression costs(
        QStringLiteral("^\\$argon2id?\\$v=\\d+\\$m=(\\d+),t=(\\d+),p=(\\d+)\\$"));
    const QRegularExpressionMatch match = costs.match(stored);
    if (!match.hasMatch())
        return false;
    constexpr quint64 factor = 4;
    bool ok = false;
    const quint64 memoryKiB = match.captured(1).toULongLong(&ok);
    if (!ok || memoryKiB > factor * crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
        return true;
    const quint64 passes = match.captured(2).toULongLong(&ok);
    if (!ok || passes > factor * crypto_pwhash_OPSLIMIT_INTERACTIVE)
        return true;
    const quint64 lanes = match.captured(3).toULongLong(&ok);
    return !ok || lanes > 1;
}

bool matches(const QString& stored, const QString& password) {
    if (isLegacy(stored))
        // Compared without regard to case, as the column's NOCASE collation did.
        return stored.compare(MD5Hex(legacySalt + password), Qt::CaseInsensitive) == 0;
    if (exceedsCostLimits(stored))
        return false;
    initSodium();
    const QByteArray digest = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(digest.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace PasswordDigest

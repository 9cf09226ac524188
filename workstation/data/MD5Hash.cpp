/*
 * Hashes the text's UTF-16LE bytes cut to its length in code units (for "ab", only 'a' and a zero
 * byte), as upper-case hex.
 */
#include "MD5Hash.h"

#include <QCryptographicHash>

QString MD5Hex(const QString& text) {
    QByteArray utf16;
    utf16.reserve(text.size() * 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    utf16.truncate(text.size());
    return QString::fromLatin1(QCryptographicHash::hash(utf16, QCryptographicHash::Md5).toHex().toUpper());
}

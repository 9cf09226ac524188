/*
 * Quotes by calling GetStringFormatted twice, first for the length, then into a buffer of that
 * size; QuoteSqlText goes through AnsiText's bytes and back.
 */
#include "QuoteSqlText.h"

#include "AnsiText.h"
#include "DbError.h"

#include <Quotrix.h>

QByteArray QuoteSqlBytes(const QByteArray& text) {
    int len = 0;
    // A null buffer asks only for the length the quoted text needs.
    int n = GetStringFormatted(text.constData(), nullptr, &len);
    if (n >= 0) {
        // One byte more than that length, which len passes on as the buffer's size.
        QByteArray buffer(n + 1, '\0');
        len = n + 1;
        n = GetStringFormatted(text.constData(), buffer.data(), &len);
        if (n >= 0) {
            buffer.truncate(n);
            return buffer;
        }
    }
    throw DbError(QStringLiteral("Не удалось подготовить текст \"%1\" для запроса к базе данных (код %2).")
                      .arg(QString::fromUtf8(text))
                      .arg(n));
}

QString QuoteSqlText(const QString& text) {
    return AnsiText::decode(QuoteSqlBytes(AnsiText::encode(text)));
}

#include "QuoteSqlText.h"

#include "AnsiText.h"
#include "DbError.h"

#include <Quotrix.h>

QString QuoteSqlText(const QString& text) {
    const QByteArray ansi = AnsiText::encode(text);
    int len = 0;
    int n = GetStringFormatted(ansi.constData(), nullptr, &len);
    if (n >= 0) {
        QByteArray buffer(n + 1, '\0');
        len = n + 1;
        n = GetStringFormatted(ansi.constData(), buffer.data(), &len);
        if (n >= 0)
            return AnsiText::decode(QByteArrayView(buffer.constData(), n));
    }
    throw DbError(QStringLiteral("Не удалось подготовить текст \"%1\" для запроса к базе данных (код %2).")
                      .arg(text)
                      .arg(n));
}

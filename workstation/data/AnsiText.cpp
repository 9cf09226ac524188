#include "AnsiText.h"

#include "DbError.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace AnsiText {

QByteArray encode(const QString& text) {
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(text);
    // The converter may also map a character to a look-alike without reporting it; the round trip
    // catches that too.
    if (encoder.hasError() || decode(bytes) != text)
        throw DbError(QStringLiteral("Текст \"%1\" содержит символы, которые нельзя сохранить в базе "
                                     "данных (допустимы русские и латинские буквы, цифры и знаки кодировки "
                                     "Windows-1251).")
                          .arg(text));
    return bytes;
}

QString decode(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

} // namespace AnsiText

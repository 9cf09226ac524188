#include "AnsiText.h"

#include "DbError.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace AnsiText {

namespace {

// Opening a converter costs more than converting a short text, and result sets are converted cell by
// cell; a single-byte code page carries no state from one text to the next once reset.
QStringEncoder& encoder() {
    thread_local QStringEncoder instance("windows-1251");
    instance.resetState();
    return instance;
}

QStringDecoder& decoder() {
    thread_local QStringDecoder instance("windows-1251");
    instance.resetState();
    return instance;
}

} // namespace

QByteArray encode(const QString& text) {
    QByteArray bytes = encoder().encode(text);
    // The round trip finds every character the code page lacks, whether the converter put a
    // substitute byte or a look-alike in its place. Its error flag is no help: a reset does not clear
    // it, so it would refuse every text after the first refused one.
    if (decode(bytes) != text)
        throw DbError(QStringLiteral("Текст \"%1\" содержит символы, которые нельзя сохранить в базе "
                                     "данных (допустимы русские и латинские буквы, цифры и знаки кодировки "
                                     "Windows-1251).")
                          .arg(text));
    return bytes;
}

QString decode(QByteArrayView bytes) {
    return decoder().decode(bytes);
}

} // namespace AnsiText

#include "AnsiText.h"

#include "DbError.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace AnsiText {

namespace {

// Opening a converter costs more than converting a short text; a single-byte code page carries no
// state from one text to the next once reset.
QStringEncoder& encoder() {
    thread_local QStringEncoder instance("windows-1251");
    instance.resetState();
    return instance;
}

// Windows-1251 has one byte a character and no state, so a table of its 256 characters, read once
// from Qt's decoder, decodes a cell with a lookup a byte; a converter call per cell cost more than
// the rest of reading a journal row.
using CharacterTable = std::array<char16_t, 256>;

const CharacterTable& characters() {
    static const CharacterTable table = [] {
        CharacterTable characters{};
        QStringDecoder decoder("windows-1251");
        for (int byte = 0; byte < 256; ++byte) {
            const char one = char(byte);
            const QString decoded = decoder.decode(QByteArrayView(&one, 1));
            characters[size_t(byte)] = decoded.size() == 1 ? decoded.front().unicode() : u'\uFFFD';
        }
        return characters;
    }();
    return table;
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
    const CharacterTable& table = characters();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes)
        *out++ = table[uchar(byte)];
    return text;
}

} // namespace AnsiText

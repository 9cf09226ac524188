#include "AnsiText.h"

#include "DbError.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <optional>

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

// The byte of each character below U+2200 that the code page holds (-1 for the rest), checked against
// Qt's encoder; every character of Windows-1251 lies there, the rest go through the encoder.
constexpr char32_t TableEnd = 0x2200;
using ByteTable = std::array<qint16, TableEnd>;

const ByteTable& bytesOfCharacters() {
    static const ByteTable table = [] {
        ByteTable bytes;
        bytes.fill(-1);
        const CharacterTable& decoded = characters();
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t character = decoded[size_t(byte)];
            if (character >= TableEnd || bytes[character] >= 0)
                continue;
            const QByteArray encoded = encoder().encode(QStringView(&character, 1));
            if (encoded.size() == 1 && uchar(encoded.front()) == byte)
                bytes[character] = qint16(byte);
        }
        return bytes;
    }();
    return table;
}

// The next character of valid UTF-8 at p (before end), moving p past it; none for a malformed sequence.
std::optional<char32_t> nextCharacter(const uchar*& p, const uchar* end) {
    const uchar lead = *p;
    const int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || end - p < length)
        return std::nullopt;
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return std::nullopt;
        character = (character << 6) | (p[i] & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < least[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    p += length;
    return character;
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

QByteArrayView fromUtf8(QByteArrayView utf8, QByteArray& scratch) {
    const uchar* p = reinterpret_cast<const uchar*>(utf8.data());
    const uchar* const end = p + utf8.size();
    while (p != end && *p < 0x80)
        ++p;
    if (p == end)
        return utf8;
    const ByteTable& table = bytesOfCharacters();
    // Every character of UTF-8 beyond ASCII takes two bytes or more and gives one.
    scratch.resize(utf8.size());
    char* out = scratch.data();
    const qsizetype ascii = p - reinterpret_cast<const uchar*>(utf8.data());
    std::memcpy(out, utf8.data(), size_t(ascii));
    out += ascii;
    while (p != end) {
        if (*p < 0x80) {
            *out++ = char(*p++);
            continue;
        }
        const std::optional<char32_t> character = nextCharacter(p, end);
        if (!character) {
            // Not UTF-8 after all: the converter's reading of the whole text, whatever it makes of it.
            scratch = encoder().encode(QString::fromUtf8(utf8));
            return scratch;
        }
        if (*character < TableEnd && table[*character] >= 0) {
            *out++ = char(table[*character]);
            continue;
        }
        const QByteArray substitute = encoder().encode(QString::fromUcs4(&*character, 1));
        const qsizetype done = out - scratch.data();
        // A substitute longer than the character's own bytes would overrun the room made above.
        scratch.resize(scratch.size() + substitute.size());
        out = scratch.data() + done;
        std::memcpy(out, substitute.constData(), size_t(substitute.size()));
        out += substitute.size();
    }
    scratch.truncate(out - scratch.data());
    return scratch;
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

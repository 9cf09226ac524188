#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text in the database is Windows-1251, as databases written by a Windows installation hold it.
namespace AnsiText {

// Throws DbError naming the text when it holds a character Windows-1251 cannot represent: storing a
// replacement character would lose the operator's text without a word.
QByteArray encode(const QString& text);

QString decode(QByteArrayView bytes);

// The Windows-1251 bytes of a UTF-8 text, as the code page's converter gives them (a character the code
// page lacks reads as its substitute): plain ASCII is handed back as it is, other texts are written into
// scratch. A server database holds its texts in UTF-8; rows read from it carry them as a file's would.
QByteArrayView fromUtf8(QByteArrayView utf8, QByteArray& scratch);

} // namespace AnsiText

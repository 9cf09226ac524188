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

} // namespace AnsiText

#pragma once

#include <QByteArray>
#include <QString>

// The text as it must stand between single quotes in a statement (every single quote doubled), for the
// rare statement that keeps a literal in its text. Throws DbError when the text cannot be quoted: an
// empty result would silently change the statement.
QString QuoteSqlText(const QString& text);

// The same for bytes in any single-byte or UTF-8 encoding: only single quotes are doubled.
QByteArray QuoteSqlBytes(const QByteArray& text);

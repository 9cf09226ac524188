#pragma once

#include <QString>

// The legacy password digest kept in databases written by a Windows installation: MD5 over the first L bytes
// (not 2L) of the text's UTF-16LE form, L being its length in code units, as 32 upper-case hex digits.
// Only ever used to recognise old digests; new ones are Argon2id strings.
QString MD5Hex(const QString& text);

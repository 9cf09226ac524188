#pragma once

#include <QString>

// The settings file: sections in brackets and key=value lines, read and written one value at a time.
// Every call opens the file afresh, so there is no cache and nothing to save. Section and key names
// compare without regard to case; files are UTF-8.

// The value, trimmed, or an empty text when the file, section or key is missing.
QString IniReadString(const QString& section, const QString& key, const QString& fileName);

// A missing key or an empty value gives defaultValue; a value that is not a decimal integer gives -1.
int IniReadInteger(const QString& section, const QString& key, int defaultValue, const QString& fileName);

// Replaces the key's line in place, or adds the key at the end of its section, or adds the section at
// the end of the file, creating the file when needed. Every other line is kept as it was. Throws
// std::runtime_error when the file cannot be written; the file then stays as it was.
void IniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);

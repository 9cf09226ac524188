#pragma once

#include <QString>

// The settings file: sections in brackets and key=value lines, read and written one value at a time.
// Every call opens the file afresh, so there is no cache and nothing to save. Section and key names
// compare without regard to case.
//
// The file is kept as its owner wrote it: a write changes the bytes of one line (or adds one) and
// leaves every other byte alone, line ends (CR LF, LF or CR alone) and a UTF-8 byte order mark
// included. Text is read and written in the file's own encoding: a file that is valid UTF-8 (or starts
// with the UTF-8 mark) is UTF-8, any other is Windows-1251, as the settings files of Windows
// installations are. A new file is UTF-8.

// The longest line the settings file may hold. A file with a longer line is damaged or is not a
// settings file: it is neither read (every value is missing) nor written (it stays as it is).
inline constexpr qsizetype IniLineLimit = 64 * 1024;

// Why the file is left alone (a line over IniLineLimit), as one line for the operator; empty when the
// file is usable or does not exist.
QString IniFileProblem(const QString& fileName);

// The value, trimmed, or an empty text when the file, section or key is missing.
QString IniReadString(const QString& section, const QString& key, const QString& fileName);

// A missing key or an empty value gives defaultValue; a value that is not a decimal integer gives -1.
int IniReadInteger(const QString& section, const QString& key, int defaultValue, const QString& fileName);

// Replaces the key's line in place, or adds the key after the last line of its section, or adds the
// section at the end of the file, creating the file when needed; a key that already reads as `value`
// leaves the file untouched. Returns false, writing nothing, when the file has a line over
// IniLineLimit. Throws std::runtime_error when the file cannot be written, or when the file is
// Windows-1251 and the value has a character that encoding lacks; the file then stays as it was.
bool IniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A database file as a Windows installation writes it, built in a fresh temporary folder by the
// sqlite3 shell from the SQL files in fixtures/: legacy_schema.sql first, then each named file in
// order. The files are UTF-8 for reading; they reach the shell converted to Windows-1251 by iconv, so
// the texts are stored exactly as such an installation stores them, independent of our own conversion.
// Throws std::runtime_error with the tools' output when the file cannot be built.
class LegacyDatabase {
public:
    explicit LegacyDatabase(const QStringList& moreFixtures = {});

    QString path() const { return file; }
    // The temporary folder, for further files beside the database.
    QString folder() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QString file;
};

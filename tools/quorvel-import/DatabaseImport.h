#pragma once

#include "data/SqlDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Moves a station's database file onto a database server: the whole file into an empty server database
// (copy), or a second station's file into a server database that already holds one (merge). Each runs
// in one transaction on the server, so a refusal or a failure leaves the server as it was. Refusals
// throw DbError with one Russian line.
class DatabaseImport {
public:
    // Told about each table as it starts and about every thousand rows.
    using Progress = std::function<void(const QString& table, qint64 rows)>;

    struct TableCount {
        QString table;
        qint64 added = 0;
        qint64 matched = 0; // merge: catalogue rows the server had already (by code, login or name)
    };
    struct Summary {
        std::vector<TableCount> tables;
        // One line for each row or table of the file that was left out, and why.
        QStringList notes;
    };

    // fingerprint: a digest of the file's content, remembered on the server so that the same file is not
    // added twice.
    DatabaseImport(SqlDatabase& file, const QString& fingerprint, SqlDatabase& server, Progress progress);

    Summary copy();
    Summary merge();

    // The digest of a file's bytes (SHA-256, hexadecimal); throws DbError when it cannot be read.
    static QString fingerprintOf(const QString& fileName);

private:
    void rememberFile();

    SqlDatabase& file;
    QString fingerprint;
    SqlDatabase& server;
    Progress progress;
};

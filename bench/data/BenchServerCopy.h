#pragma once

#include <QString>

// Puts a database file's tables, rows and all, into the empty server database of connection, as the
// import tool's copy does (the server's schema, the rows, then the indexes and kept totals), but by COPY,
// which takes a million rows in seconds where one statement a row takes a minute. Then it vacuums and
// analyses the database, as a server that has run for a while has been: the first reads after a bulk
// load would otherwise also write the rows' visibility marks. Throws std::runtime_error or DbError.
void copyToServer(const QString& filePath, const QString& connection);

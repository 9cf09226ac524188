#pragma once

#include "data/DatabaseEngineSettings.h"

#include <QString>

// The [DB] keys that choose the engine: Engine=sqlite (the default: the station's own file, PathToDB) or
// Engine=postgresql with Server= a libpq connection string or "service=name", and StatementTimeout= in
// seconds; for the file, Journal=wal (the write-ahead log) or anything else (the rollback journal). The
// settings file never holds a password.
namespace DatabaseEngineIni {

// A missing or unknown Engine is the file; a StatementTimeout that is missing, not a number or below one
// second gives 10, so a statement never waits without end.
DatabaseEngineSettings read(const QString& fileName);
// Records a server database as the one to open at start; StatementTimeout is added with its default
// when the file has none, so the technician finds it beside the server.
void writeServer(const QString& fileName, const QString& server);
// Records that the station's own file is used again (after a file was opened or created from the
// menu); the server's line stays for the next switch back.
void writeFile(const QString& fileName);

} // namespace DatabaseEngineIni

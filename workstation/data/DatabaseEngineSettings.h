#pragma once

#include <QString>

// Which database the workstation works on, as the settings file's [DB] section says: its own file (the
// default) or a database on a server that many workstations share.
struct DatabaseEngineSettings {
    enum class Engine { Sqlite, Postgres };
    Engine engine = Engine::Sqlite;
    // For the server: a libpq connection string ("host=… port=… dbname=… user=… sslmode=…") or
    // "service=name". Never a password: libpq's password file or service file holds it.
    QString server;
    // A statement on the server that runs longer is cancelled and the action fails with a message,
    // instead of the window waiting without end.
    int statementTimeoutSeconds = 10;
    // The station's own file: the rollback journal, which stations sharing the file over the network need,
    // or the write-ahead log, one sync per commit, for a file on this machine's own disk.
    enum class Journal { Rollback, Wal };
    Journal journal = Journal::Rollback;
};

/*
 * Holds one active engine connection that open() and openServer() swap between a file and a
 * server. The busy timeout and lock-wait observer are kept here so that each file connection
 * opened later gets them before it opens.
 */
#include "DbConnection.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

DbConnection::DbConnection()
    : active(std::make_unique<SqliteDatabase>()) {}

DbConnection::~DbConnection() = default;

void DbConnection::open(const QString& path) {
    // Runs before anything is closed, so a refused journal mode leaves the current database as it
    // was.
    SqliteJournal::refuseWhereUnsafe(path, journal, fileSystemProbe);
    active->close();
    auto opened = std::make_unique<SqliteDatabase>();
    opened->setBusyTimeout(busyTimeoutMs);
    opened->setLockWaitObserver(lockWaitObserver);
    // Swapped in before opening. If opening fails, the old database is already closed and active
    // holds the new file connection, which never opened.
    active = std::move(opened);
    server = false;
    auto& file = static_cast<SqliteDatabase&>(*active);
    file.open(path);
    SqliteJournal::apply(file, journal);
}

void DbConnection::openServer(const QString& connection, int statementTimeoutSeconds) {
    // Connected first: a server that cannot be reached leaves the open database open.
    auto opened = std::make_unique<PostgresDatabase>();
    opened->open(connection, statementTimeoutSeconds);
    active->close();
    active = std::move(opened);
    server = true;
}

QString DbConnection::path() const {
    return server ? QString() : static_cast<const SqliteDatabase&>(*active).path();
}

void DbConnection::setBusyTimeout(int milliseconds) {
    // Stored so the next open() passes it to the new file connection; openServer() does not apply
    // it.
    busyTimeoutMs = milliseconds;
    active->setBusyTimeout(milliseconds);
}

void DbConnection::setLockWaitObserver(std::function<void(const LockWait&)> observer) {
    lockWaitObserver = observer;
    active->setLockWaitObserver(std::move(observer));
}

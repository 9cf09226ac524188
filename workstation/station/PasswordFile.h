#pragma once

#include "ServerLogin.h"

#include <QString>

// libpq's password file, where a password the operator asked to keep is stored: one line per server,
// database and user ("host:port:database:user:password", ":" and "\" escaped). libpq reads it only when
// nobody but its owner may read it, so it is always written with mode 0600.
namespace PasswordFile {

// $PGPASSFILE when set, else ~/.pgpass, as libpq looks for it.
QString defaultPath();

// Sets the password of the login's line, replacing the line of the same server, port, database and
// user or adding one; every other line stays as it was. The file is replaced whole, so a failed write
// leaves the old one. Throws std::runtime_error with one Russian line when it cannot be written.
void store(const QString& fileName, const ServerLogin& login, const QString& password);

} // namespace PasswordFile

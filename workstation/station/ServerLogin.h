#pragma once

#include <QString>
#include <QStringList>

// Where a database on a server is and who connects to it, as the operator types it in the connection
// dialog. The password is not part of it: it goes to the server once, or to the password file.
struct ServerLogin {
    // A name, an address, or the folder of a Unix socket; several, separated by commas, for a primary
    // server and its standby (all on the one port).
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // The other keys of a connection string the technician wrote by hand (sslmode, service …), kept as
    // they were when the operator changes the fields above.
    QStringList otherKeys;

    // The libpq connection string ("host=… port=… dbname=… user=…"), values quoted where libpq needs it.
    QString connectionString() const;
    // The same with the password for this one connection; never stored or shown.
    QString connectionString(const QString& password) const;
    // The fields of a connection string the settings file holds, to start the dialog from; a port that is
    // not a number gives the default, a list of ports its first.
    static ServerLogin fromConnectionString(const QString& text);
};

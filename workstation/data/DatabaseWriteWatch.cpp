#include "DatabaseWriteWatch.h"

#include "DbError.h"
#include "PostgresDatabase.h"
#include "SqlDialect.h"

#include <QSocketNotifier>

DatabaseWriteWatch::DatabaseWriteWatch(Connector connector, bool server, QObject* parent)
    : QObject(parent)
    , connect(std::move(connector))
    , onServer(server) {
    if (onServer) {
        timer.setSingleShot(true);
        timer.setInterval(ServerRetryMs);
        QObject::connect(&timer, &QTimer::timeout, this, &DatabaseWriteWatch::listen);
        listen();
    } else {
        timer.setInterval(FilePollMs);
        QObject::connect(&timer, &QTimer::timeout, this, &DatabaseWriteWatch::pollFile);
        pollFile();
        timer.start();
    }
}

DatabaseWriteWatch::~DatabaseWriteWatch() {
    dropConnection();
}

void DatabaseWriteWatch::pollFile() {
    try {
        if (!connection) {
            connection = connect();
            // The window's own connection waits for locks; this one never does.
            connection->setBusyTimeout(0);
        }
        // Changes whenever another connection (another station, or the window's own) commits a write.
        const QString version = connection->query(QStringLiteral("PRAGMA data_version;")).value(0, 0);
        const bool changed = !lastVersion.isEmpty() && version != lastVersion;
        lastVersion = version;
        if (changed)
            emit written();
    } catch (const DbError&) {
        // Busy or gone for a moment: the next tick asks again.
    }
}

void DatabaseWriteWatch::listen() {
    try {
        connection = connect();
        auto* server = dynamic_cast<PostgresDatabase*>(connection.get());
        if (!server)
            return;
        server->exec(QStringLiteral("LISTEN ") + QLatin1String(SqlDialect::writeChannel));
        notifier = new QSocketNotifier(server->socket(), QSocketNotifier::Read, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this, &DatabaseWriteWatch::readNotifications);
        // Writes made while no one listened are not announced again: the window looks once.
        emit written();
    } catch (const DbError&) {
        dropConnection();
        timer.start();
    }
}

void DatabaseWriteWatch::readNotifications() {
    try {
        if (static_cast<PostgresDatabase&>(*connection).takeNotifications() > 0)
            emit written();
    } catch (const DbError&) {
        dropConnection();
        timer.start();
    }
}

void DatabaseWriteWatch::dropConnection() {
    // Called from the notifier's own signal too: it goes once that has returned.
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    connection.reset();
}

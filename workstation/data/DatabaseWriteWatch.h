#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;
class SqlDatabase;

// Tells the window when packed items or containers were written by any station, so that the totals it
// shows follow the other packing tables. It watches on a connection of its own: on a file it reads the
// file's change counter about once a second, without ever waiting for a lock (a busy file is asked again
// at the next tick); on a server it listens for the notification each write transaction sends when it
// commits. A lost server connection is made again every few seconds; meanwhile nothing is told.
class DatabaseWriteWatch : public QObject {
    Q_OBJECT

public:
    using Connector = std::function<std::unique_ptr<SqlDatabase>()>;
    DatabaseWriteWatch(Connector connect, bool onServer, QObject* parent = nullptr);
    ~DatabaseWriteWatch() override;

    static constexpr int FilePollMs = 1000;
    static constexpr int ServerRetryMs = 5000;

signals:
    void written();

private:
    void pollFile();
    void listen();
    void readNotifications();
    void dropConnection();

    Connector connect;
    bool onServer;
    std::unique_ptr<SqlDatabase> connection;
    QSocketNotifier* notifier = nullptr;
    QTimer timer;
    QString lastVersion;
};

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own: its configuration, spool and logs in a temporary folder, listening
// on a loopback port and a socket in that folder, never touching the machine's own CUPS. It runs as
// long as the object lives and dies with the test process even when the process crashes.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the scheduler answers; otherwise why it does not (with its log's last lines).
    const QString& error() const { return failure; }
    QString server() const { return folder.filePath(QStringLiteral("cups.sock")); }
    QString path(const QString& name) const { return folder.filePath(name); }

    // lpadmin against this scheduler; empty when the queue was added, else lpadmin's words.
    QString addQueue(const QStringList& lpadminArguments);
    // One of CUPS's administration tools (cupsdisable, cupsenable …) against this scheduler; empty when
    // it succeeded, else its words.
    QString run(const QString& program, const QStringList& arguments);
    QString log() const;

private:
    QTemporaryDir folder;
    QProcess cupsd;
    QString failure;
};

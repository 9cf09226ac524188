#pragma once

#include <QString>
#include <QStringList>

class SqlDatabase;

// A PostgreSQL cluster of one test's own (scripts/pg-cluster), for tests that restart, kill or replace
// the server while stations pack. Stopped and removed when this goes.
class OwnCluster {
public:
    // A new cluster; the file info names it.
    explicit OwnCluster(const QString& info);
    // A synchronous streaming standby of the running primary.
    OwnCluster(const QString& info, const OwnCluster& primary);
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    bool isRunning() const { return started; }
    bool restart() { return run({QStringLiteral("restart"), info}); }
    // Stopped as by a crash (pg_ctl stop -m immediate), and left down.
    bool kill() { return run({QStringLiteral("kill"), info}); }
    bool promote() { return run({QStringLiteral("promote"), info}); }
    QString connection(const QString& database) const;
    // Creates an empty database; returns its connection string.
    QString newDatabase(const QString& name) const;
    // The folder of its socket: the host a connection string names.
    QString host() const;

private:
    static bool run(const QStringList& args);
    QString info;
    bool started = false;
};

// What every station's press must leave behind: whole items, each scope's running numbers 1 … n without
// a repeat or a gap, one barcode per item; returns the items.
long expectWholeItemsNumberedWithoutGaps(SqlDatabase& db, int scopes);

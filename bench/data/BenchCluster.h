#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL cluster of the run's own (scripts/pg-cluster --durable: fsync and synchronous commits on),
// reached over its Unix socket, in a new folder inside parent (empty: the script's default on disk);
// stopped and removed with the object. Throws std::runtime_error when it does not start; the script has
// said why on standard error by then.
class BenchCluster {
public:
    explicit BenchCluster(const QString& parent);
    ~BenchCluster();
    BenchCluster(const BenchCluster&) = delete;
    BenchCluster& operator=(const BenchCluster&) = delete;

    // Creates an empty database and returns its connection string.
    QString createDatabase(const QString& name);

private:
    QTemporaryDir dir;
    QString info;
    // The connection string of the cluster's maintenance database.
    QString maintenance;
};

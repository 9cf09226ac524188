#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <memory>

class SqlDatabase;

// The engines the data layer runs on; data tests run once on each.
enum class Engine { Sqlite, Postgres };

std::string engineName(const testing::TestParamInfo<Engine>& info);

// The test cluster's connection string (scripts/pg-cluster, started by CTest before the tests that need
// it), or the QUORVEL_PG_CONNECTION environment variable; empty when there is none.
QString testClusterConnection();

// The file scripts/pg-cluster wrote for the test cluster CTest started; empty when there is none (or
// QUORVEL_PG_CONNECTION names another server).
QString testClusterInfoFile();

// The message a server case skips with when there is no cluster.
extern const char* const noClusterMessage;

// A new empty database on the test cluster, dropped again when this goes.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // The libpq connection string of the new database.
    QString connection() const { return text; }

private:
    QString name;
    QString text;
};

// A fresh database of the engine: a file in a temporary folder or a new database on the test cluster.
// target() is what TTSqlBD opens or creates, open() a second connection to it.
class EngineTarget {
public:
    explicit EngineTarget(Engine engine);
    ~EngineTarget();
    QString target() const;
    std::unique_ptr<SqlDatabase> open() const;

private:
    Engine engine;
    struct Place;
    std::unique_ptr<Place> place;
};

#pragma once

#include "DatabaseSchema.h"

#include <QString>
#include <QStringList>

// The statements whose text differs between the database file and the database server. The data
// operations take them from here and otherwise run the same statements on both engines.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The tables of a packing database in creation order, with the engine's creation statements.
    virtual const QVector<TableSchema>& tables() const = 0;
    // Run before the first table of a new database (types and functions the tables and statements use).
    virtual QStringList schemaPreamble() const = 0;
    // Run after the tables of a new database: what the engine does not add by itself when it opens it
    // (indexes, kept totals).
    virtual QStringList schemaAfterTables() const = 0;
    // One row that is not 0 when the database keeps the totals of items outside containers itself;
    // empty when the file's preparation tells (DatabasePreparation::looseTotalsKept).
    virtual QString looseTotalsKept() const = 0;
    // Moves each table's key numbering past its highest stored key, after rows were written with their
    // keys given (copied objects, an imported file); empty when the engine numbers from the highest key.
    virtual QStringList keyNumberingAfterRows() const = 0;
    // Creates, when missing, the table of wrong passwords in a row per operator (fUserId, fFailures,
    // fLastFailure in seconds since 1970). A table of its own: programs that do not know it read the
    // operators' table as before.
    virtual QString signInFailuresTable() const = 0;
    // One row with the number of tables in the database: none means an empty database.
    virtual QString tableCount() const = 0;
    // True when the workstation adds its indexes and kept totals when it opens the database (a file,
    // which a Windows installation may have written without them).
    virtual bool preparesOnOpen() const = 0;

    // The scopes a running number counts in: a container's items, or one good's items outside containers.
    enum class Scope : qint64 { Container = 1, LooseGood = 2 };
    // Locks a numbered scope until the end of the transaction, with the parameters (scope, id); empty when
    // the transaction already holds the whole database.
    virtual QString scopeLock() const = 0;

    // Run inside a write transaction that changes packed items or containers, so that other stations'
    // windows learn of it when it commits; empty where they look for changes themselves (a file).
    virtual QString announceWrite() const = 0;
    // The channel those announcements go to.
    static constexpr char writeChannel[] = "quorvel_writes";

    // The values of a container's summary label, with the container's id as the one parameter: no row
    // or a row with an empty fEtiketka when the container has no items.
    virtual QString containerSummary() const = 0;

    // The whole part of a number that is never negative (a step's index counted from a period's start).
    virtual QString wholePart(const QString& expression) const = 0;

    // A statement run on a connection before it groups a long period's items: empty, or a setting that keeps
    // the groups of a month (a hundred thousand of them) in memory rather than spilling them to disk.
    virtual QString roomForGrouping() const = 0;
};

const SqlDialect& sqliteDialect();
const SqlDialect& postgresDialect();

class SqlDatabase;

// Locks, until the open transaction ends, the scope that running numbers of a good's item in a container
// (0: outside containers) count in, so that no other station numbers, closes or empties it meanwhile.
void lockNumberedScope(SqlDatabase& db, qint64 container, qint64 good);

// Announces the open transaction's write to the other stations once it commits (announceWrite).
void announceWrite(SqlDatabase& db);

// Moves the key numbering of every table past its highest key (keyNumberingAfterRows), after rows were
// written with their keys given.
void numberKeysPastRows(SqlDatabase& db);

#pragma once

#include <QDateTime>
#include <QString>

// The shape of a packing database built for measuring: items spread evenly over containers opened 20
// a day, every container closed but the last. On top of them each operator has items outside
// containers, as in the mode without containers.
struct BenchShape {
    int items = 1000;
    int containers = 10;
    int goods = 500;
    int operators = 20;
    int containersPerDay = 20;
    int looseItemsPerOperator = 1;
};

struct BenchDatabaseFacts {
    qint64 openContainer = 0;   // the last container, left open for packing
    qint64 closedContainer = 0; // a full container in the middle, to close again
    QDate firstDay;
    QDate lastDay;
};

// Writes the rows into the database file at path, whose tables already exist, in one transaction
// with prepared statements.
BenchDatabaseFacts fillBenchDatabase(const QString& path, const BenchShape& shape);

class TTSqlBD;

// Creates the database at path with bd (left on it), removes what the workstation adds when it opens a
// file, so the rows go in as quickly as a file without indexes takes them, and fills it. Opening it with
// bd.OpenBD afterwards prepares it as the workstation does.
BenchDatabaseFacts buildBenchDatabase(TTSqlBD& bd, const QString& path, const BenchShape& shape);

// A good with a long history in the mode without containers: `history` items of it outside containers,
// packed by operator 1 at 2,000 a day up to today, and a tenth as many items of other goods in closed
// containers. Its item template carries the item number ("26AAAAAAAAAA", kind 1) and its label is the
// shipped "good-format-60x40.fr3".
struct BenchGood {
    qint64 id = 0;
    qint64 day = 0; // today's day serial
};

// Creates the database at path with bd (which is left on it), removes what the workstation adds when it
// opens a file, writes the rows by bulk inserts inside the engine, and leaves the file as a workstation
// that knows nothing of our indexes would: opening it with bd.OpenBD prepares it.
BenchGood buildGoodHistory(TTSqlBD& bd, const QString& path, qint64 history);

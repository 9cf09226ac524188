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

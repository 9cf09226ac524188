#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The nine tables of the packing database, in creation order. The creation statements are stored in
// the file's schema, so they are written exactly as databases from a Windows installation carry them.
struct TableSchema {
    QString name;
    QString createStatement;
};

const QVector<TableSchema>& databaseTables();

// The same tables on a database server, with the server's own types: identity integer keys, 64-bit
// integers, double precision reals, texts in UTF-8 that compare without case where the file's do (the
// file ignores declared text lengths, so the server keeps none either).
const QVector<TableSchema>& serverTables();
// What the server's tables and the shared statements need before the first table: case-free text, the
// 0/1 flag type (an integer, read as the file's BOOLEAN is), and round(real, digits).
QStringList serverSchemaPreamble();
// What the server's database gets after its tables: the indexes the file gets when it is prepared, unique
// running numbers, and the live totals of items outside containers, kept by a trigger as the file's
// triggers keep them (and filled from the items already there).
QStringList serverSchemaAfterTables();
// One row that is not 0 when the server's database keeps those totals.
QString serverKeepsLooseTotals();

// The database format this program works on.
constexpr int currentDbVersion = 7;

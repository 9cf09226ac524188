#pragma once

#include <QString>
#include <QVector>

// The nine tables of the packing database, in creation order. The creation statements are stored in
// the file's schema, so they are written exactly as databases from a Windows installation carry them.
struct TableSchema {
    QString name;
    QString createStatement;
};

const QVector<TableSchema>& databaseTables();

// The database format this program works on.
constexpr int currentDbVersion = 7;

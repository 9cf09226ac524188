#pragma once

#include <QString>
#include <QStringList>

// A new packing database at path with one good, "Сыр" (code 15, numbered barcodes), as the reliability
// runs pack it from several processes; returns the good's id. optionalBox: also an open container, whose
// id it receives.
QString createPackingFileWithOneGood(const QString& path, qint64* optionalBox = nullptr);

// The same on a database server, for stations packing two goods, "Сыр" and "Масло" (code 16): makes the
// tables in the empty database the connection names; returns the goods' ids.
QStringList createServerPackingDatabaseWithTwoGoods(const QString& connection, qint64* optionalBox = nullptr);

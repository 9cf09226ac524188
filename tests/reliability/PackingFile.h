#pragma once

#include <QString>

// A new packing database at path with one good, "Сыр" (code 15, numbered barcodes), as the reliability
// runs pack it from several processes; returns the good's id. optionalBox: also an open container, whose
// id it receives.
QString createPackingFileWithOneGood(const QString& path, qint64* optionalBox = nullptr);

#pragma once

#include <QString>

// A database named in the save dialog gets ".sl3" unless it already ends so, in any letter case
// ("base.SL3" stays, "base.db" becomes "base.db.sl3").
QString withDatabaseExtension(const QString& fileName);

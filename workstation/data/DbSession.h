#pragma once

#include "DataStoreHost.h"
#include "DbConnection.h"

#include <QString>

// The state every group of data operations shares: the connection, the active path and the host.
struct DbSession {
    DbConnection db;
    QString pathToDb;
    DataStoreHost* host = nullptr;
    // The file keeps the totals of items outside containers itself (checked when it is opened).
    bool looseTotalsKept = false;
};

#pragma once

#include "data/DataStoreHost.h"

#include <QDateTime>

// The host of a data store used without a window: operator 1 is signed in, a container closes now, and
// no settings file records the database.
class StillHost : public DataStoreHost {
public:
    QString GlobalUserId() const override { return QStringLiteral("1"); }
    QDateTime containerClosingTime() const override { return QDateTime::currentDateTime(); }
    void writeDbPath(const QString&) override {}
};

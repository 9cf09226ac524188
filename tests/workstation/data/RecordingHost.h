#pragma once

#include "data/DataStoreHost.h"

#include <QStringList>

// A main window stand-in that records every database path written to the settings file.
class RecordingHost : public DataStoreHost {
public:
    QString GlobalUserId() const override { return userId; }
    QDateTime containerClosingTime() const override { return closingTime; }
    void writeDbPath(const QString& path) override { writtenPaths << path; }

    QString userId = QStringLiteral("1");
    QDateTime closingTime;
    QStringList writtenPaths;
};

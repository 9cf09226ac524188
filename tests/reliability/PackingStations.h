#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Four station processes (pack-loop) packing into one database on a server for a number of seconds, two
// outside containers and two into one container, each pressing again after a failed press.
class PackingStations {
public:
    PackingStations(const QString& connection, const QStringList& goods, qint64 box, int seconds);

    struct Outcome {
        // Presses the stations were told were stored.
        long acknowledged = 0;
        // The earliest moment (ms since the epoch) a station stored an item after its first failure; 0 when
        // none failed.
        qint64 firstResumedMs = 0;
        bool allEnded = true;
    };
    // Waits for every station and prints what each did.
    Outcome finish();

private:
    std::vector<std::unique_ptr<QProcess>> stations;
};

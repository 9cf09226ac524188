/*
 * Starts four pack-loop processes in --server mode in the constructor and only collects them in
 * finish(). Each process ends by printing "stored N failed M", with " resumed T" added when a
 * press failed. finish parses that line, sums the stored counts and keeps the earliest resume
 * time.
 */
#include "PackingStations.h"

#include <QRegularExpression>

#include <cstdio>

PackingStations::PackingStations(const QString& connection, const QStringList& goods, qint64 box,
                                 int seconds) {
    for (int s = 0; s < 4; ++s) {
        auto& station = stations.emplace_back(std::make_unique<QProcess>());
        station->start(QStringLiteral(PACK_LOOP_PROGRAM),
                       {QStringLiteral("--server"), connection, goods.join(u','), QStringLiteral("--box"),
                        QString::number(s < 2 ? 0 : box), QStringLiteral("--seconds"),
                        QString::number(seconds)});
    }
}

PackingStations::Outcome PackingStations::finish() {
    Outcome outcome;
    static const QRegularExpression summary(
        QStringLiteral("stored (\\d+) failed (\\d+)(?: resumed (\\d+))?"));
    for (auto& station : stations) {
        // A station counts as ended only if it exits within 60 s with code 0 and its summary line
        // matches.
        const bool ended = station->waitForFinished(60000) && station->exitCode() == 0;
        const QString out = QString::fromUtf8(station->readAllStandardOutput());
        const QRegularExpressionMatch match = summary.match(out);
        outcome.allEnded = outcome.allEnded && ended && match.hasMatch();
        // Without a match, the capture is empty and adds 0.
        outcome.acknowledged += match.captured(1).toLong();
        const qint64 resumed = match.captured(3).toLongLong();
        // Keeps the smallest non-zero resume time across stations.
        if (resumed > 0 && (outcome.firstResumedMs == 0 || resumed < outcome.firstResumedMs))
            outcome.firstResumedMs = resumed;
        // Shows the first 160 characters of stderr, where pack-loop writes only its first failure.
        std::printf("station: %s; first failure: %s\n", qPrintable(out.trimmed()),
                    qPrintable(QString::fromUtf8(station->readAllStandardError()).simplified().left(160)));
    }
    return outcome;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Hands a finished job in a printer's own language to the printer: over TCP ("tcp://host:port", port
// 9100 when none is given) or through a CUPS queue that passes it on unchanged (a raw queue, named
// without a scheme). Over TCP the printer may be asked for its status first, so a printer that is off or
// out of paper is named before the label is sent and the label is not left waiting in it. A printer that
// does not answer the question still gets the label: many compatible printers and print servers never do.
//
// A job counts as printed only once the printer's side has acknowledged every byte and then closed the
// connection or stayed quiet for a moment; a reset or an error before that is a failure, which tells how
// many whole labels had reached the printer by then.
class LabelPrinterLink {
public:
    struct StatusQuestion {
        QByteArray query; // empty: the printer is not asked
        // The problem the answer names (empty when ready); `complete` says whether the answer is whole.
        std::function<QString(const QByteArray& answer, bool* complete)> problem;
    };

    struct Outcome {
        QString error;         // empty when the printer took every byte
        bool started = false;  // some of the job left for the printer: a failed job may have printed
        int labelsReached = 0; // whole labels the printer had received when it failed: they may print
        QString note;          // a remark to show once (a printer that does not tell its state)
        int cupsJob = 0;       // through a raw CUPS queue: the job to follow
    };

    // How long a printer may stay without taking a byte or answering, at any step of the job: a slow
    // printer that keeps reading is waited for however large the job is.
    static constexpr int DefaultIdleMs = 3000;
    // After the last byte is acknowledged: how long a printer that neither closes nor says anything is
    // given to reset the connection before the job counts as taken.
    static constexpr int QuietMs = 300;

    // `labelEnds` are the offsets in `job` where each label's data ends, in order.
    static Outcome send(const QString& uri, const QString& title, const QByteArray& job,
                        const QList<qsizetype>& labelEnds, const StatusQuestion& status,
                        int idleMs = DefaultIdleMs);

    // "tcp://host:port" → host and port; false for anything else.
    static bool parseTcp(const QString& uri, QString* host, quint16* port);
};

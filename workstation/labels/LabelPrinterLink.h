#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Hands a finished job in a printer's own language to the printer: over TCP ("tcp://host:port", port
// 9100 when none is given) or through a CUPS queue that passes it on unchanged (a raw queue, named
// without a scheme). Over TCP the printer is asked for its status first, so a printer that is off, out
// of paper or silent is named before the label is sent and the label is not left waiting in it.
class LabelPrinterLink {
public:
    struct StatusQuestion {
        QByteArray query;
        // The problem the answer names (empty when ready); `complete` says whether the answer is whole.
        std::function<QString(const QByteArray& answer, bool* complete)> problem;
    };

    // How long a printer may take to accept the connection, to answer and to take the job.
    static constexpr int DefaultTimeoutMs = 3000;

    // Empty when the printer took the job; otherwise one Russian line saying why not.
    static QString send(const QString& uri, const QString& title, const QByteArray& job,
                        const StatusQuestion& status, int timeoutMs = DefaultTimeoutMs);

    // "tcp://host:port" → host and port; false for anything else.
    static bool parseTcp(const QString& uri, QString* host, quint16* port);
};

#include "LabelPrinterLink.h"

#include "CupsClient.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class Socket {
public:
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

// The errors a printer's connection meets, in words an operator reads; anything rarer in the C
// library's own.
QString systemReason(int error) {
    switch (error) {
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("принтер сбросил соединение");
    case ECONNREFUSED:
        return QStringLiteral("соединение не принято (принтер выключен или порт не тот)");
    case ETIMEDOUT:
        return QStringLiteral("нет ответа по сети");
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("нет пути по сети");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString seconds(int ms) {
    return QString::number(ms / 1000.0);
}

// Waits for `events` up to `ms`; the events that came, 0 when none did.
short waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, std::max(0, ms));
        if (ready > 0)
            return p.revents;
        if (ready == 0 || errno != EINTR)
            return 0;
    }
}

// Bytes written to the socket that the printer's side has not acknowledged yet (the FIN included).
qsizetype unacknowledged(int fd) {
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

QString connectTo(Socket& socket, const QString& host, quint16 port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup =
        ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0)
        return QStringLiteral("адрес «%1» не найден").arg(host);
    QString why;
    for (addrinfo* a = found; a; a = a->ai_next) {
        socket.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (socket.fd < 0)
            continue;
        if (::connect(socket.fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        if (errno == EINPROGRESS && waitFor(socket.fd, POLLOUT, timeoutMs)) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0)
                break;
            why = systemReason(error);
        } else {
            why = errno == EINPROGRESS ? QStringLiteral("нет ответа за %1 с").arg(seconds(timeoutMs))
                                       : systemReason(errno);
        }
        ::close(socket.fd);
        socket.fd = -1;
    }
    ::freeaddrinfo(found);
    return socket.fd >= 0 ? QString() : why;
}

// One TCP job from the first byte to the printer's acknowledgement of the last. Every wait is bounded
// by the time since the printer last showed life (took bytes, acknowledged them, answered), never by
// the job's size.
class TcpJob {
public:
    TcpJob(int fd, int idleMs)
        : fd(fd)
        , idleMs(idleMs) {
        sinceProgress.start();
    }

    // Asks the printer's state. Empty `problem` and false `answered` for a printer that stays silent.
    QString ask(const LabelPrinterLink::StatusQuestion& status, bool* answered) {
        *answered = false;
        QString error = write(status.query);
        QByteArray answer;
        bool complete = false;
        QString problem;
        while (error.isEmpty() && !complete) {
            const short events = waitFor(fd, POLLIN, idleMs - int(sinceProgress.elapsed()));
            if (!events)
                return {}; // silent: the label goes without the printer's word
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n == 0)
                error = QStringLiteral("принтер закрыл соединение");
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                error = systemReason(errno);
            else if (n > 0) {
                answer.append(buffer, n);
                problem = status.problem(answer, &complete);
            }
        }
        *answered = complete;
        return error.isEmpty() ? problem : error;
    }

    // Sends every byte and waits until the printer has acknowledged them all.
    QString write(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                written += n;
                progressed();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return systemReason(errno);
            if (const QString stalled = waitForProgress(POLLOUT); !stalled.isEmpty())
                return stalled;
        }
        return {};
    }

    // The end of our side, then what the printer does with it: every byte acknowledged and the
    // connection closed by the printer or quiet for a moment is a job taken.
    QString finish() {
        ::shutdown(fd, SHUT_WR);
        while (unacknowledged(fd) > 0)
            if (const QString stalled = waitForProgress(0); !stalled.isEmpty())
                return stalled;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < LabelPrinterLink::QuietMs) {
            if (!waitFor(fd, POLLIN, LabelPrinterLink::QuietMs - int(quiet.elapsed())))
                break;
            if (const QString error = readAnswer(); !error.isEmpty())
                return error == Closed ? QString() : error;
        }
        return {};
    }

    // Bytes of the job the printer has acknowledged (those of the status question left out).
    qsizetype acknowledged(qsizetype before) const {
        return std::max<qsizetype>(0, written - unacknowledged(fd) - before);
    }
    qsizetype bytesWritten() const { return written; }

private:
    static inline const QString Closed = QStringLiteral("closed");

    void progressed() { sinceProgress.restart(); }

    // Reads what the printer says (a late status answer, a remark) and forgets it: a printer whose
    // words go unread can stall or reset the connection.
    QString readAnswer() {
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            progressed();
        if (n == 0)
            return Closed;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return systemReason(errno);
        return {};
    }

    // Waits a little for room to write (`events`), for the printer to say something or to acknowledge
    // more; an error when it has done none of these for the idle time.
    QString waitForProgress(short events) {
        const qsizetype pending = unacknowledged(fd);
        const short ready = waitFor(fd, short(events | POLLIN), std::min(50, idleMs));
        if (ready & (POLLIN | POLLERR | POLLHUP)) {
            const QString error = readAnswer();
            if (error == Closed && (events || unacknowledged(fd) > 0))
                return QStringLiteral("принтер закрыл соединение, не приняв задание целиком");
            if (!error.isEmpty() && error != Closed)
                return error;
        }
        if (unacknowledged(fd) < pending)
            progressed();
        if (sinceProgress.elapsed() >= idleMs)
            return QStringLiteral("принтер не принимает данные %1 с").arg(seconds(idleMs));
        return {};
    }

    int fd;
    int idleMs;
    qsizetype written = 0;
    QElapsedTimer sinceProgress;
};

// Printers found not to answer the status question are told about once and not asked again this run:
// each question would cost them the whole idle time.
class SilentPrinters {
public:
    bool contains(const QString& uri) {
        const QMutexLocker guard(&lock);
        return uris.contains(uri);
    }
    void insert(const QString& uri) {
        const QMutexLocker guard(&lock);
        uris.insert(uri);
    }

private:
    QMutex lock;
    QSet<QString> uris;
};

SilentPrinters& silentPrinters() {
    static SilentPrinters printers;
    return printers;
}

LabelPrinterLink::Outcome refusal(const QString& why) {
    LabelPrinterLink::Outcome outcome;
    outcome.error = why;
    return outcome;
}

} // namespace

bool LabelPrinterLink::parseTcp(const QString& uri, QString* host, quint16* port) {
    const QUrl url(uri.trimmed());
    if (url.scheme() != QLatin1String("tcp") || url.host().isEmpty())
        return false;
    const int p = url.port(9100);
    if (p <= 0 || p > 65535)
        return false;
    *host = url.host();
    *port = quint16(p);
    return true;
}

LabelPrinterLink::Outcome LabelPrinterLink::send(const QString& uri, const QString& title,
                                                 const QByteArray& job, const QList<qsizetype>& labelEnds,
                                                 const StatusQuestion& status, int idleMs) {
    const QString target = uri.trimmed();
    if (target.isEmpty())
        return refusal(QStringLiteral("не задан адрес принтера (PrinterUri)"));
    QString host;
    quint16 port = 0;
    if (!parseTcp(target, &host, &port)) {
        if (target.contains(QLatin1String("://")))
            return refusal(
                QStringLiteral("адрес принтера «%1» не понят: нужен tcp://адрес:порт или имя очереди CUPS")
                    .arg(target));
        // A CUPS queue: the job goes to it as raw data, the queue's device passes it on.
        QString error;
        if (!CupsClient::queue(target, &error))
            return refusal(error);
        const CupsClient::Submitted submitted =
            CupsClient::submit(target, title, "application/vnd.cups-raw", job);
        Outcome outcome = refusal(submitted.error);
        outcome.cupsJob = submitted.jobId;
        outcome.started = submitted.maybeTaken;
        return outcome;
    }

    const auto failed = [&](const QString& why) {
        return QStringLiteral("принтер %1:%2: %3").arg(host).arg(port).arg(why);
    };
    Socket socket;
    if (const QString refused = connectTo(socket, host, port, idleMs); !refused.isEmpty())
        return refusal(QStringLiteral("принтер %1:%2 недоступен: %3").arg(host).arg(port).arg(refused));
    TcpJob tcp(socket.fd, idleMs);
    Outcome outcome;
    if (!status.query.isEmpty() && !silentPrinters().contains(target)) {
        bool answered = false;
        if (const QString problem = tcp.ask(status, &answered); !problem.isEmpty())
            return refusal(failed(problem));
        if (!answered) {
            silentPrinters().insert(target);
            outcome.note = QStringLiteral("принтер %1:%2 не сообщает своё состояние: этикетки посылаются без "
                                          "проверки (PrinterStatus=off в [PRINT] не спрашивает его)")
                               .arg(host)
                               .arg(port);
        }
    }
    const qsizetype before = tcp.bytesWritten();
    QString error = tcp.write(job);
    if (error.isEmpty())
        error = tcp.finish();
    if (!error.isEmpty()) {
        outcome.started = tcp.bytesWritten() > before;
        const qsizetype reached = tcp.acknowledged(before);
        outcome.labelsReached = int(std::count_if(labelEnds.cbegin(), labelEnds.cend(),
                                                  [reached](qsizetype end) { return end <= reached; }));
        outcome.error = failed(error);
    }
    return outcome;
}

#include "LabelPrinterLink.h"

#include "CupsClient.h"

#include <QElapsedTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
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

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int remaining(const QElapsedTimer& clock, int timeoutMs) {
    return std::max(0, timeoutMs - int(clock.elapsed()));
}

// Waits for `events` on the socket until the time is up; false when it is.
bool waitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, remaining(clock, timeoutMs));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

QString connectTo(Socket& socket, const QString& host, quint16 port, const QElapsedTimer& clock,
                  int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup =
        ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0)
        return QStringLiteral("адрес «%1» не найден: %2")
            .arg(host, QString::fromLocal8Bit(gai_strerror(lookup)));
    QString why;
    for (addrinfo* a = found; a; a = a->ai_next) {
        socket.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (socket.fd < 0)
            continue;
        if (::connect(socket.fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        if (errno == EINPROGRESS && waitFor(socket.fd, POLLOUT, clock, timeoutMs)) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0)
                break;
            why = systemReason(error);
        } else {
            why = errno == EINPROGRESS ? QStringLiteral("нет ответа за %1 с").arg(timeoutMs / 1000.0)
                                       : systemReason(errno);
        }
        ::close(socket.fd);
        socket.fd = -1;
    }
    ::freeaddrinfo(found);
    return socket.fd >= 0 ? QString() : why;
}

QString writeAll(int fd, const QByteArray& bytes, const QElapsedTimer& clock, int timeoutMs) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return systemReason(errno);
        } else if (!waitFor(fd, POLLOUT, clock, timeoutMs)) {
            return QStringLiteral("принтер не принял данные за %1 с").arg(timeoutMs / 1000.0);
        }
    }
    return {};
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

QString LabelPrinterLink::send(const QString& uri, const QString& title, const QByteArray& job,
                               const StatusQuestion& status, int timeoutMs) {
    const QString target = uri.trimmed();
    if (target.isEmpty())
        return QStringLiteral("не задан адрес принтера (PrinterUri)");
    QString host;
    quint16 port = 0;
    if (!parseTcp(target, &host, &port)) {
        if (target.contains(QLatin1String("://")))
            return QStringLiteral("адрес принтера «%1» не понят: нужен tcp://адрес:порт или имя очереди CUPS")
                .arg(target);
        // A CUPS queue: the job goes to it as raw data, the queue's device passes it on.
        QString error;
        if (!CupsClient::queue(target, &error))
            return error;
        return CupsClient::submit(target, title, "application/vnd.cups-raw", job);
    }

    QElapsedTimer clock;
    clock.start();
    Socket socket;
    const QString refused = connectTo(socket, host, port, clock, timeoutMs);
    if (!refused.isEmpty())
        return QStringLiteral("принтер %1:%2 недоступен: %3").arg(host).arg(port).arg(refused);
    if (!status.query.isEmpty()) {
        QString error = writeAll(socket.fd, status.query, clock, timeoutMs);
        QByteArray answer;
        bool complete = false;
        QString problem;
        while (error.isEmpty() && !complete) {
            if (!waitFor(socket.fd, POLLIN, clock, timeoutMs)) {
                error = QStringLiteral("принтер не ответил за %1 с").arg(timeoutMs / 1000.0);
                break;
            }
            char buffer[512];
            const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
            if (n == 0) {
                error = QStringLiteral("принтер закрыл соединение");
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                error = systemReason(errno);
            } else if (n > 0) {
                answer.append(buffer, n);
                problem = status.problem(answer, &complete);
            }
        }
        if (error.isEmpty() && !problem.isEmpty())
            error = problem;
        if (!error.isEmpty())
            return QStringLiteral("принтер %1:%2: %3").arg(host).arg(port).arg(error);
    }
    const QString failed = writeAll(socket.fd, job, clock, timeoutMs);
    if (!failed.isEmpty())
        return QStringLiteral("принтер %1:%2: %3").arg(host).arg(port).arg(failed);
    // The job ends with our side of the connection; whatever the printer still said is read first, as
    // closing over unread bytes would reset the connection and could cut the job short.
    ::shutdown(socket.fd, SHUT_WR);
    char rest[512];
    while (::recv(socket.fd, rest, sizeof rest, MSG_DONTWAIT) > 0) {
    }
    return {};
}

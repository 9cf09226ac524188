/*
 * Sits as a proxy between a test's PostgreSQL client and the test cluster's Unix socket, so a test
 * can drop the server's answer to COMMIT. The constructor derives the real socket from the host
 * and port in the connection string, writes a copy of the string with the host pointing at its own
 * folder into through, listens there and starts serve() on a thread. serve() accepts clients and
 * hands each one to a pass() thread that copies bytes both ways. While armed, the first server
 * read containing the COMMIT answer is dropped: armed clears, done is set and both sockets close.
 * The destructor sets stopping, shuts the listener and joins.
 */
#include "CommitAnswerCut.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// The check uses >= because a path that fills sun_path would leave no room for the closing zero.
// The structure is zeroed first, so the copied bytes always end with one.
sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (size_t(bytes.size()) >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long: " + bytes.toStdString());
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// The server's CommandComplete message for COMMIT: 'C', its length 11, the tag.
const QByteArray commitAnswer("C\0\0\0\x0b"
                              "COMMIT\0",
                              12);

} // namespace

CommitAnswerCut::CommitAnswerCut(const QString& connection) {
    static const QRegularExpression host(QStringLiteral("host=(\\S+)"));
    static const QRegularExpression port(QStringLiteral("port=(\\d+)"));
    const QString serverFolder = host.match(connection).captured(1);
    // The port falls back to 5432 when the string names none. The socket file is .s.PGSQL.<port>
    // inside the host folder, the naming PostgreSQL uses for Unix sockets.
    const QString portNumber =
        port.match(connection).hasMatch() ? port.match(connection).captured(1) : QStringLiteral("5432");
    const QString socketName = QStringLiteral("/.s.PGSQL.") + portNumber;
    serverSocket = serverFolder + socketName;
    // Works on a copy so the caller's string is untouched. Clients given through connect to this
    // proxy instead of the cluster.
    through = QString(connection)
                  .replace(QStringLiteral("host=") + serverFolder, QStringLiteral("host=") + folder.path());
    listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(folder.path() + socketName);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 8) != 0)
        throw std::runtime_error("cannot listen beside the test cluster");
    // The thread starts only after bind and listen succeed, so a throw leaves no thread behind.
    worker = std::thread([this] { serve(); });
}

CommitAnswerCut::~CommitAnswerCut() {
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    worker.join();
    ::close(listener);
}

void CommitAnswerCut::serve() {
    std::vector<std::thread> passes;
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        // The 100 ms timeout lets the loop re-check stopping even when no client arrives.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // While refusing is set, new clients are closed as soon as they are accepted, so their
        // connection attempt fails.
        if (refusing) {
            ::close(client);
            continue;
        }
        passes.emplace_back([this, client] { pass(client); });
    }
    // The pass threads also stop when stopping is set, so these joins finish.
    for (std::thread& t : passes)
        t.join();
}

void CommitAnswerCut::pass(int client) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(serverSocket);
    // If the real server cannot be reached, both ends close and the client sees its connection
    // drop.
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    char buffer[65536];
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!stopping) {
        if (::poll(ends, 2, 100) <= 0)
            continue;
        if (ends[0].revents != 0) {
            const ssize_t got = ::read(client, buffer, sizeof(buffer));
            if (got <= 0 || ::write(server, buffer, size_t(got)) != got)
                break;
        }
        if (ends[1].revents != 0) {
            const ssize_t got = ::read(server, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            // The answer is matched only when all 12 bytes fall within one read. The whole read is
            // dropped, so the client never receives it or anything read along with it.
            if (armed && QByteArray::fromRawData(buffer, got).contains(commitAnswer)) {
                armed = false;
                done = true;
                break;
            }
            // Any write shorter than the read ends the pass, closing both ends.
            if (::write(client, buffer, size_t(got)) != got)
                break;
        }
    }
    ::close(server);
    ::close(client);
}

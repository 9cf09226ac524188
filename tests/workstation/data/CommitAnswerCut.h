#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A Unix-socket stand-in for the test cluster that passes every byte on, until it is armed: then the
// first answer to a COMMIT reaches the server's side only. The server has committed, the client's
// connection ends before it hears so: the moment a real server restart can hit.
class CommitAnswerCut {
public:
    // In front of the cluster of the connection string (its host is the socket's folder).
    explicit CommitAnswerCut(const QString& connection);
    ~CommitAnswerCut();
    CommitAnswerCut(const CommitAnswerCut&) = delete;
    CommitAnswerCut& operator=(const CommitAnswerCut&) = delete;

    // The same connection string, through this stand-in.
    QString connection() const { return through; }
    // The next COMMIT's answer is held back and its connection closed.
    void arm() { armed = true; }
    // From now on new connections are refused, as by a server that does not come back.
    void refuseNewConnections() { refusing = true; }
    bool cut() const { return done; }

private:
    void serve();
    void pass(int client);

    QTemporaryDir folder;
    QString serverSocket;
    QString through;
    int listener = -1;
    std::atomic<bool> armed{false};
    std::atomic<bool> refusing{false};
    std::atomic<bool> done{false};
    std::atomic<bool> stopping{false};
    std::thread worker;
};

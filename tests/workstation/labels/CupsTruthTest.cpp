// What CUPS tells the station, told truly: a scheduler that hangs costs a few seconds and a Russian
// reason, a stopped queue is named before a job piles up in it, and a job CUPS took is followed until
// it is printed or ends without printing.
#include "FakeLabelPrinter.h"
#include "PrivateCups.h"
#include "QStringPrinter.h"

#include "labels/CupsClient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A scheduler's socket that takes connections and never says a word.
class HangingScheduler {
public:
    HangingScheduler() {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = server().toUtf8();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 16);
    }
    ~HangingScheduler() { ::close(fd); }
    HangingScheduler(const HangingScheduler&) = delete;
    HangingScheduler& operator=(const HangingScheduler&) = delete;

    QString server() const { return folder.filePath(QStringLiteral("cups.sock")); }

private:
    QTemporaryDir folder;
    int fd = -1;
};

} // namespace

TEST(CupsTruth, ASchedulerThatHangsCostsAFewSecondsAndARussianReason) {
    HangingScheduler hanging;
    CupsClient::useServer(hanging.server());
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(CupsClient::queue(QStringLiteral("labels"), &error));
    const CupsClient::Submitted submitted = CupsClient::submit(QStringLiteral("labels"), QStringLiteral("t"),
                                                               "application/vnd.cups-raw", "^XA^XZ");
    CupsClient::useServer(QString());
    // Two exchanges, each bounded; the margin is for a loaded machine, the old wait was a minute each.
    EXPECT_LT(clock.elapsed(), 4 * CupsClient::TimeoutMs);
    for (const QString& reason : {error, submitted.error}) {
        EXPECT_TRUE(reason.contains(QStringLiteral("не ответил"))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QStringLiteral("Success"))) << reason.toStdString();
    }
}

TEST(CupsTruth, AStoppedQueueIsNamedAndAJobIsFollowedToItsEnd) {
    PrivateCups cups;
    ASSERT_EQ(cups.error(), QString());
    FakeLabelPrinter printer;
    ASSERT_EQ(
        cups.addQueue({QStringLiteral("-p"), QStringLiteral("labels"), QStringLiteral("-E"),
                       QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())}),
        QString());
    CupsClient::useServer(cups.server());

    ASSERT_EQ(cups.run(QStringLiteral("/usr/sbin/cupsdisable"), {QStringLiteral("labels")}), QString());
    QString error;
    EXPECT_FALSE(CupsClient::queue(QStringLiteral("labels"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("остановлен"))) << error.toStdString();

    // A job CUPS took is followed: held by the stopped queue, then cancelled there.
    const CupsClient::Submitted held = CupsClient::submit(QStringLiteral("labels"), QStringLiteral("t"),
                                                          "application/vnd.cups-raw", "^XA^XZ");
    ASSERT_EQ(held.error, QString());
    ASSERT_GT(held.jobId, 0);
    CupsClient::JobState state = CupsClient::jobState(held.jobId);
    EXPECT_EQ(state.stage, CupsClient::JobState::Going);
    ASSERT_EQ(cups.run(QStringLiteral("/usr/bin/cancel"), {QString::number(held.jobId)}), QString());
    QElapsedTimer clock;
    clock.start();
    while (state.stage == CupsClient::JobState::Going && clock.elapsed() < 30000) {
        QThread::msleep(100);
        state = CupsClient::jobState(held.jobId);
    }
    EXPECT_EQ(state.stage, CupsClient::JobState::Failed);
    EXPECT_FALSE(state.reason.isEmpty());

    // Asked anew for every job: enabled again, it takes jobs at once, and the next one completes.
    ASSERT_EQ(cups.run(QStringLiteral("/usr/sbin/cupsenable"), {QStringLiteral("labels")}), QString());
    EXPECT_TRUE(CupsClient::queue(QStringLiteral("labels"), &error)) << error.toStdString();
    const CupsClient::Submitted printed = CupsClient::submit(QStringLiteral("labels"), QStringLiteral("t"),
                                                             "application/vnd.cups-raw", "^XA^XZ");
    clock.restart();
    do {
        QThread::msleep(100);
        state = CupsClient::jobState(printed.jobId);
    } while (state.stage == CupsClient::JobState::Going && clock.elapsed() < 30000);
    CupsClient::useServer(QString());
    EXPECT_EQ(state.stage, CupsClient::JobState::Completed) << cups.log().right(3000).toStdString();
}

// The window learns of every station's writes: on a file by the file's change counter, on a server by
// the notification each write transaction sends as it commits.
#include "PackingDbTest.h"

#include "data/DatabaseWriteWatch.h"
#include "data/DbError.h"
#include "data/SqlDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

class DatabaseWriteWatchTest : public EnginePackingDbTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_data";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void watch() {
        watcher =
            std::make_unique<DatabaseWriteWatch>([this] { return bd.openSecondConnection(); }, bd.IsServer());
        QObject::connect(watcher.get(), &DatabaseWriteWatch::written, [this] { ++told; });
        // The file's first reading is the one later ones are compared with.
        settle();
        told = 0;
    }
    // Lets the watch run for a while: two of the file's polls.
    void settle() {
        const QDeadlineTimer end(2 * DatabaseWriteWatch::FilePollMs + 500);
        while (!end.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Liveness only: the bound is far above a poll or a notification's way.
    bool toldWithin10s() {
        const QDeadlineTimer end(10000);
        while (told == 0 && !end.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return told > 0;
    }

    std::unique_ptr<DatabaseWriteWatch> watcher;
    int told = 0;
};

TEST_P(DatabaseWriteWatchTest, APressDeleteAndCloseAreToldAndNothingElse) {
    const qint64 box = bd.createBox(QStringLiteral("1"));
    watch();
    settle();
    EXPECT_EQ(told, 0) << "told without a write";

    const qint64 item = pack(box, QStringLiteral("1"), QStringLiteral("0.5"));
    EXPECT_TRUE(toldWithin10s()) << "a press";
    told = 0;
    bd.DeleteEtiketka(QString::number(item));
    EXPECT_TRUE(toldWithin10s()) << "a delete";
    told = 0;
    bd.CloseConteyner(box, QString());
    EXPECT_TRUE(toldWithin10s()) << "a close";
}

// A write that is rolled back is not announced; one that fails on a file changes nothing either.
TEST_P(DatabaseWriteWatchTest, ARefusedPressIsNotTold) {
    const qint64 box = bd.createBox(QStringLiteral("1"));
    bd.CloseConteyner(box, QString());
    watch();
    EXPECT_THROW(pack(box, QStringLiteral("1"), QStringLiteral("0.5")), DbError);
    settle();
    EXPECT_EQ(told, 0);
}

INSTANTIATE_FOR_ENGINES(DatabaseWriteWatchTest);

} // namespace

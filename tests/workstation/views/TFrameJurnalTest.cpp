#include "views/TFrameJurnal.h"

#include "data/DateSerial.h"
#include "data/NumberText.h"

#include "ViewsFixture.h"
#include "data/DbError.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "support/TestServer.h"
#include "ui_TFrameJurnal.h"
#include "views/JournalModel.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// What the page's reading connection does with its journal statements, set by the test and still there
// to look at after the page has let the connection go.
class ReadScript {
public:
    // The statement (counted from 1) that takes holdTime before it runs, as a slow server's would; 0: none.
    int holdAt = 0;
    // The statement that fails as a lost server would; 0: none.
    int failAt = 0;
    static constexpr std::chrono::milliseconds holdTime{500};

    int begin() {
        const std::lock_guard lock(mutex);
        return ++statements;
    }
    void close() {
        const std::lock_guard lock(mutex);
        closed = true;
    }
    int statementsRun() {
        const std::lock_guard lock(mutex);
        return statements;
    }
    bool wasClosed() {
        const std::lock_guard lock(mutex);
        return closed;
    }

private:
    std::mutex mutex;
    int statements = 0;
    bool closed = false;
};

// The page's own second connection, with its journal statements counted, held or failed as scripted.
class ScriptedConnection final : public SqlDatabase {
public:
    ScriptedConnection(std::unique_ptr<SqlDatabase> inner, std::shared_ptr<ReadScript> script)
        : inner(std::move(inner))
        , script(std::move(script)) {}
    ~ScriptedConnection() override { script->close(); }

    void forEachRow(const QString& sql, const SqlParams& params,
                    const std::function<void(const RawRow&)>& onRow) override {
        const int statement = script->begin();
        if (statement == script->holdAt)
            std::this_thread::sleep_for(ReadScript::holdTime);
        if (statement == script->failAt)
            throw DbError(QStringLiteral("server closed the connection unexpectedly"),
                          DbError::Cause::ServerUnavailable);
        inner->forEachRow(sql, params, onRow);
    }

    void close() override { inner->close(); }
    bool isOpen() const override { return inner->isOpen(); }
    QString description() const override { return inner->description(); }
    const SqlDialect& dialect() const override { return inner->dialect(); }
    void setBusyTimeout(int milliseconds) override { inner->setBusyTimeout(milliseconds); }
    void setLockWaitObserver(std::function<void(const LockWait&)> observer) override {
        inner->setLockWaitObserver(std::move(observer));
    }
    void setProgressHandler(std::function<bool()> handler) override {
        inner->setProgressHandler(std::move(handler));
    }
    void exec(const QString& sql, const SqlParams& params) override { inner->exec(sql, params); }
    QueryResult query(const QString& sql, const SqlParams& params) override {
        return inner->query(sql, params);
    }
    qint64 lastInsertRowId() const override { return inner->lastInsertRowId(); }
    bool tableExists(const QString& name) override { return inner->tableExists(name); }
    void begin() override { inner->begin(); }
    void commit() override { inner->commit(); }
    void rollback() override { inner->rollback(); }
    bool inTransaction() const override { return inner->inTransaction(); }

private:
    std::unique_ptr<SqlDatabase> inner;
    std::shared_ptr<ReadScript> script;
};

class TFrameJurnalTest : public ViewsFixture {
protected:
    TFrameJurnal& open() {
        page = std::make_unique<TFrameJurnal>(bd());
        page->OnCreated();
        return *page;
    }
    Ui::TFrameJurnal& ui() const { return *page->form(); }
    const JournalModel& grid() const { return page->gridModel(); }

    // The page reads its next press on a scripted connection; the script is returned to look at later.
    std::shared_ptr<ReadScript> scriptNextRead(int holdAt, int failAt = 0) {
        auto script = std::make_shared<ReadScript>();
        script->holdAt = holdAt;
        script->failAt = failAt;
        page->setConnectionOpener([this, script] {
            return std::make_unique<ScriptedConnection>(bd().openSecondConnection(), script);
        });
        return script;
    }
    // The rows of one day come in the engine's order, the days in theirs: "1,2,3 | 4,5,6" with each day
    // sorted (every day here has three).
    static QString dayByDay(const QStringList& ids) {
        QStringList days;
        for (qsizetype i = 0; i < ids.size(); i += 3) {
            QStringList day = ids.mid(i, 3);
            std::sort(day.begin(), day.end());
            days << day.join(u',');
        }
        return days.join(QStringLiteral(" | "));
    }

    // An item outside containers, recorded as written at the moment given.
    qint64 packWrittenAt(const QString& good, const QDateTime& written) {
        const qint64 id = pack(0, good, QStringLiteral("1"));
        store->exec(QStringLiteral("UPDATE tblOperations SET fUserRealTime = ? WHERE fId = ?"),
                    {NumberText::toSqlSerial(written), id});
        return id;
    }
    // Three items on each of `days` days from `first`, the last day's first, so the order in which they
    // were stored is not the order of the days; their numbers day by day.
    QStringList packOnDays(const QDate& first, int days) {
        const QString good = addGood(QStringLiteral("Сыр"));
        QStringList ids;
        for (int d = days - 1; d >= 0; --d) {
            QStringList day;
            for (const QTime& time : {QTime(0, 0), QTime(12, 0), QTime(23, 59, 30)})
                day << QString::number(packWrittenAt(good, QDateTime(first.addDays(d), time)));
            ids = day + ids;
        }
        return ids;
    }
    void showPeriod(const QDate& from, const QDate& to) {
        ui().eDateFrom->setDate(from);
        ui().eDateTo->setDate(to);
        ui().sBitBtn2->click();
    }
    void waitUntilLoaded() {
        while (page->loading())
            QApplication::processEvents();
    }
    QStringList listedIds() const {
        QStringList listed;
        for (int r = 0; r < grid().rowCount(); ++r)
            listed << grid().text(r, 0);
        return listed;
    }

    // Where the test shapes stored rows: the file, or the server database when the page works on one.
    SqlDatabase* store = &raw;
    std::unique_ptr<TFrameJurnal> page;
};

TEST_F(TFrameJurnalTest, StartsEmptyWithTheHeadersAndTodayInBothDates) {
    open();
    EXPECT_EQ(ui().eDateFrom->date(), QDate::currentDate());
    EXPECT_EQ(ui().eDateTo->date(), QDate::currentDate());
    EXPECT_EQ(grid().rowCount(), 0);
    ASSERT_EQ(grid().columnCount(), 22);
    EXPECT_EQ(grid().headerData(0, Qt::Horizontal).toString(), QStringLiteral("№"));
    EXPECT_EQ(grid().headerData(17, Qt::Horizontal).toString(), QStringLiteral("Реальное время фасовки"));
    EXPECT_EQ(grid().headerData(21, Qt::Horizontal).toString(), QStringLiteral("Штрих-код контейнера"));
    EXPECT_EQ(ui().StringGrid1->columnWidth(4), 107);
}

TEST_F(TFrameJurnalTest, ListsTheDaysItemsInAndOutsideContainers) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 box = addBox();
    const qint64 inBox = pack(box, good, QStringLiteral("1.25"), QStringLiteral("0.1"), QStringLiteral("25"),
                              QStringLiteral("ряд; верх"));
    const qint64 loose = pack(0, good, QStringLiteral("2"));
    open();
    ui().sBitBtn2->click();
    ASSERT_EQ(grid().rowCount(), 2);
    const auto rowOf = [&](qint64 id) {
        for (int r = 0; r < grid().rowCount(); ++r) {
            if (grid().text(r, 0) == QString::number(id))
                return grid().row(r);
        }
        return QStringList();
    };
    const QStringList boxed = rowOf(inBox);
    EXPECT_EQ(boxed.mid(9, 5), (QStringList{"1,25", "1,35", "0,1", "25,0", "31,25"}));
    EXPECT_EQ(boxed.at(5), QStringLiteral("открыт"));
    const QStringList outside = rowOf(loose);
    EXPECT_EQ(outside.mid(2, 4), (QStringList{"0", {}, {}, "открыт"}));

    // The note with ";" keeps its line together in the export.
    fileDialogs.names.push_back(path(QStringLiteral("journal")));
    ui().sBitBtn1->click();
    EXPECT_EQ(messages.texts, QStringList{"Сохранено удачно!"});
    EXPECT_EQ(messages.captions, QStringList{"Сохранено!"});
    const QList<QStringList> lines = readCsv(path(QStringLiteral("journal.csv")));
    ASSERT_EQ(lines.size(), 3);
    for (const QStringList& line : lines)
        EXPECT_EQ(line.size(), 23);
    for (int r = 1; r < lines.size(); ++r)
        EXPECT_EQ(lines.at(r).mid(0, 22), grid().row(r - 1));
}

TEST_F(TFrameJurnalTest, APeriodOfSeveralDaysListsEveryOperationWrittenInItOnce) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const QDate first(2024, 3, 14);
    const struct {
        QDateTime written;
        bool listed;
    } moments[] = {
        {QDateTime(first.addDays(-1), QTime(23, 59, 59)), false},
        {QDateTime(first, QTime(0, 0)), true},
        {QDateTime(first, QTime(23, 59, 59, 500)), true},
        {QDateTime(first.addDays(1), QTime(0, 0)), true},
        {QDateTime(first.addDays(2), QTime(12, 0)), true},
        {QDateTime(first.addDays(2), QTime(23, 59, 30)), true},
        {QDateTime(first.addDays(3), QTime(0, 0)), false},
    };
    QStringList expected;
    for (const auto& m : moments) {
        const qint64 id = packWrittenAt(good, m.written);
        if (m.listed)
            expected << QString::number(id);
    }
    open();
    ui().eDateFrom->setDate(first);
    ui().eDateTo->setDate(first.addDays(2));
    ui().sBitBtn2->click();
    // Days are read as many at a time as a frame allows; the export waits for the last.
    while (page->loading()) {
        EXPECT_FALSE(ui().sBitBtn1->isEnabled());
        QApplication::processEvents();
    }
    EXPECT_TRUE(ui().sBitBtn1->isEnabled());
    QStringList listed;
    for (int r = 0; r < grid().rowCount(); ++r)
        listed << grid().text(r, 0);
    EXPECT_EQ(listed, expected);

    // Pressing "Обновить" again starts afresh.
    ui().sBitBtn2->click();
    ui().sBitBtn2->click();
    while (page->loading())
        QApplication::processEvents();
    EXPECT_EQ(grid().rowCount(), expected.size());
}

TEST_F(TFrameJurnalTest, ADayWithoutOperationsOrAReversedRangeShowsOneEmptyRow) {
    const QString good = addGood(QStringLiteral("Сыр"));
    pack(0, good, QStringLiteral("2"));
    open();
    const QDate today = QDate::currentDate();
    for (const auto& [from, to] :
         {std::pair{today.addDays(-3), today.addDays(-3)}, std::pair{today, today.addDays(-1)}}) {
        ui().eDateFrom->setDate(from);
        ui().eDateTo->setDate(to);
        ui().sBitBtn2->click();
        EXPECT_EQ(grid().rowCount(), 1);
        EXPECT_EQ(grid().row(0).join(QString()), QString());
    }
    EXPECT_TRUE(messages.texts.isEmpty());

    fileDialogs.names.push_back(path(QStringLiteral("empty.csv")));
    ui().sBitBtn1->click();
    const QByteArray bytes = fileBytes(path(QStringLiteral("empty.csv")));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), QByteArray(22, ';') + '\r');
    EXPECT_TRUE(lines.at(2).isEmpty());
}

TEST_F(TFrameJurnalTest, AFailingReadIsReportedOnceAndLeavesTheExportUsable) {
    open();
    raw.exec(QStringLiteral("DROP TABLE tblOperTypes"));
    ui().eDateFrom->setDate(QDate::currentDate().addDays(-5));
    ui().sBitBtn2->click();
    while (page->loading())
        QApplication::processEvents();
    EXPECT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_TRUE(ui().sBitBtn1->isEnabled());
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(TFrameJurnalTest, AFailedExportNamesTheFileAndTheReason) {
    open();
    const QString folder = path(QStringLiteral("no-such-folder"));
    fileDialogs.names.push_back(folder + QStringLiteral("/journal.csv"));
    ui().sBitBtn1->click();
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_TRUE(messages.texts.first().startsWith(
        QStringLiteral("Не удалось сохранить файл \"%1/journal.csv\":\r\n").arg(folder)));
    EXPECT_GT(messages.texts.first().size(),
              QStringLiteral("Не удалось сохранить файл \"%1/journal.csv\":\r\n").arg(folder).size());
    EXPECT_TRUE(ui().StringGrid1->isEnabled());
    EXPECT_TRUE(ui().sProgressBar1->isHidden());
}

// The same journal on the file and on a server database: the days are read ahead on a second connection
// to whichever is active.
class TFrameJurnalEngineTest : public TFrameJurnalTest, public testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        if (GetParam() != Engine::Postgres)
            return;
        if (testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        server = std::make_unique<ServerDatabase>();
        bd().OpenServer(server->connection());
        bd().CreateClearBD(server->connection());
        serverStore.openServer(server->connection(), 10);
        store = &serverStore;
    }
    void TearDown() override {
        // Back on the file before the server database is dropped under the open connection.
        if (server)
            bd().OpenBD(path(QStringLiteral("packing.sl3")));
    }

    std::unique_ptr<ServerDatabase> server;
    DbConnection serverStore;
};

TEST_P(TFrameJurnalEngineTest, EveryDayArrivesWholeAndInTheOrderOfTheDays) {
    const QDate first(2024, 2, 26);
    const QStringList expected = packOnDays(first, 12);
    open();
    showPeriod(first, first.addDays(11));
    // The first day is shown before the press returns; the rest follow while the window runs.
    EXPECT_GE(grid().rowCount(), 3);
    EXPECT_EQ(dayByDay(listedIds().mid(0, 3)), dayByDay(expected.mid(0, 3)));
    waitUntilLoaded();
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(expected));
    EXPECT_TRUE(ui().sBitBtn1->isEnabled());
    EXPECT_TRUE(messages.texts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, TFrameJurnalEngineTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_F(TFrameJurnalTest, ASecondPressWhileLoadingShowsOnlyTheSecondPeriod) {
    const QDate first(2024, 3, 1);
    const QStringList ids = packOnDays(first, 8);
    open();
    const std::shared_ptr<ReadScript> firstRead = scriptNextRead(3);
    showPeriod(first, first.addDays(5));
    ASSERT_TRUE(page->loading());
    // The window answers while a day is slow: its event loop runs on, a frame at a time, not a day.
    QElapsedTimer answered;
    answered.start();
    QEventLoop window;
    QTimer::singleShot(50, &window, &QEventLoop::quit);
    window.exec();
    // Liveness bound: a window that waited for the slow day would take at least its whole hold time.
    EXPECT_LT(answered.elapsed(), ReadScript::holdTime.count());
    scriptNextRead(0);
    showPeriod(first.addDays(6), first.addDays(7));
    waitUntilLoaded();
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(ids.mid(18)));
    // The first reading stopped after the day it was in, and gave its connection back.
    EXPECT_EQ(firstRead->statementsRun(), 3);
    EXPECT_TRUE(firstRead->wasClosed());
}

TEST_F(TFrameJurnalTest, AnotherWorkstationWritesBetweenTheDaysBeingRead) {
    const QDate first(2024, 3, 1);
    const QStringList ids = packOnDays(first, 5);
    open();
    const std::shared_ptr<ReadScript> read = scriptNextRead(3);
    showPeriod(first, first.addDays(4));
    ASSERT_TRUE(page->loading());
    while (read->statementsRun() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Two days are read and the third is not begun: nothing of the reading may lock the file now, or a
    // press on another workstation would wait for the whole period.
    raw.setBusyTimeout(0);
    EXPECT_NO_THROW(raw.exec(QStringLiteral("UPDATE tblOperations SET fNote = 'later' WHERE fId = ?"),
                             {ids.first().toLongLong()}));
    waitUntilLoaded();
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(ids));
}

TEST_F(TFrameJurnalTest, TheNextPressReadsOnTheConnectionOfAReadingThatFinishedWhole) {
    const QDate first(2024, 3, 1);
    const QStringList ids = packOnDays(first, 3);
    open();
    int opened = 0;
    const auto script = std::make_shared<ReadScript>();
    page->setConnectionOpener([&] {
        ++opened;
        return std::make_unique<ScriptedConnection>(bd().openSecondConnection(), script);
    });
    const auto press = [&] {
        showPeriod(first, first.addDays(2));
        waitUntilLoaded();
    };
    press();
    press();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(ids));

    // A failure may have broken the connection: the next press opens another.
    script->failAt = script->statementsRun() + 2;
    press();
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(ids.mid(0, 3)));
    press();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(ids));
    EXPECT_EQ(messages.kinds, QStringList{"error"});

    // Another database made active: the kept connection would still read the old one.
    bd().CreateClearBD(path(QStringLiteral("other.sl3")));
    press();
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().row(0).join(QString()), QString());
}

TEST_F(TFrameJurnalTest, ThePageGoesCleanlyWhileStillReading) {
    const QDate first(2024, 3, 1);
    packOnDays(first, 5);
    open();
    const std::shared_ptr<ReadScript> read = scriptNextRead(2);
    showPeriod(first, first.addDays(4));
    ASSERT_TRUE(page->loading());
    page.reset();
    // Nothing of the page is left for a pending timer or the reader to touch.
    QApplication::processEvents();
    EXPECT_EQ(read->statementsRun(), 2);
    EXPECT_TRUE(read->wasClosed());
}

TEST_F(TFrameJurnalTest, AFailureWhileReadingKeepsTheDaysBeforeItAndIsShownOnce) {
    const QDate first(2024, 3, 1);
    const QStringList ids = packOnDays(first, 5);
    open();
    const std::shared_ptr<ReadScript> read = scriptNextRead(0, 3);
    showPeriod(first, first.addDays(4));
    waitUntilLoaded();
    EXPECT_EQ(dayByDay(listedIds()), dayByDay(ids.mid(0, 6)));
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("server closed the connection unexpectedly")));
    EXPECT_TRUE(ui().sBitBtn1->isEnabled());
    EXPECT_EQ(read->statementsRun(), 3);
}

} // namespace

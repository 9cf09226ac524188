// Times the data operations of packing at a thousand and at a million packed items, first without the
// journal indexes and then with them, and prints one table per database size.
#include "BenchDatabase.h"

#include "data/DataStoreHost.h"
#include "data/DateSerial.h"
#include "data/JournalIndexes.h"
#include "data/SqlDatabase.h"
#include "data/TTSqlBD.h"
#include "packing/BarCodeTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

class BenchHost : public DataStoreHost {
public:
    QString GlobalUserId() const override { return QStringLiteral("1"); }
    QDateTime conteynerClosingTime() const override { return QDateTime::currentDateTime(); }
    void writeDbPath(const QString&) override {}
};

// The data store with its connection in reach, to switch the disk flush of commits off and on.
class BenchStore : public TTSqlBD {
public:
    void setDurable(bool durable) {
        db.exec(durable ? QStringLiteral("PRAGMA synchronous = FULL")
                        : QStringLiteral("PRAGMA synchronous = OFF"));
    }
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Median milliseconds per operation name, in the order the names were first seen.
struct Timings {
    std::vector<QString> order;
    std::map<QString, std::vector<double>> samples;
    QString note;

    void add(const QString& name, double ms) {
        if (!samples.count(name))
            order.push_back(name);
        samples[name].push_back(ms);
    }
};

template <typename Action> double timed(Action action) {
    const Clock::time_point start = Clock::now();
    action();
    return msSince(start);
}

// One create-and-print, as the packing page runs it for a good whose template needs the item number.
// The rows it adds are removed again, so every round starts from the same rows.
void createAndPrint(TTSqlBD& bd, SqlDatabase& raw, const BenchDatabaseFacts& facts, Timings& t) {
    const QString firstNewId =
        raw.query(QStringLiteral("SELECT MAX(fId) + 1 FROM tblOperations")).value(0, 0);
    const QString day = QString::number(DateSerial::fromDateTime(facts.lastDay.startOfDay()), 'g', 15);
    for (int i = 0; i < 50; ++i) {
        const QString good = QString::number(1 + (i * 37) % 500);
        QString num1;
        QString num2;
        qint64 id = 0;
        ItemPrintFields fields;
        ConteinerState state;
        const Clock::time_point start = Clock::now();
        t.add(QStringLiteral("GetNextNumerators"),
              timed([&] { bd.GetNextNumerators(facts.openContainer, good, num1, num2); }));
        t.add(QStringLiteral("InsertNewGoodFas"), timed([&] {
                  id =
                      bd.InsertNewGoodFas(QString::number(facts.openContainer), good, QStringLiteral("1.234"),
                                          QStringLiteral("0.01"), QStringLiteral("25.5"), day, day, QString(),
                                          QString(), num1, num2);
              }));
        const QString barCode = BarCodeTemplate::composeItem(QStringLiteral("26AAAAAAAAAA"),
                                                             QStringLiteral("0"), good, 25.5, 1.234, id);
        t.add(QStringLiteral("UpdateBarCodeOperations"),
              timed([&] { bd.UpdateBarCodeOperations(QString::number(id), barCode); }));
        t.add(QStringLiteral("GetConteinerState"),
              timed([&] { bd.GetConteinerState(facts.openContainer, state); }));
        t.add(QStringLiteral("GetPrintParams"),
              timed([&] { bd.GetPrintParams(QString::number(id), fields); }));
        t.add(QStringLiteral("= one create-and-print"), msSince(start));
    }
    raw.exec(QStringLiteral("DELETE FROM tblOperations WHERE fId >= ?"), {firstNewId.toLongLong()});
}

// A commit flushes the disk, which costs what the disk costs at any database size and varies with the
// machine's other work. So the work the indexes change is timed with the flush off, and the whole
// create-and-print once more with it on, as the workstation runs it.
Timings measure(BenchStore& bd, SqlDatabase& raw, const BenchDatabaseFacts& facts) {
    Timings t;
    bd.setDurable(false);
    createAndPrint(bd, raw, facts, t);

    for (int i = 0; i < 50; ++i) {
        ConteinerState state;
        const QString op = QString::number(1 + i % 20);
        const QString good = QString::number(1 + i % 3);
        t.add(QStringLiteral("GetConteinerStateCont0"),
              timed([&] { bd.GetConteinerStateCont0(op, good, state); }));
    }
    for (int i = 0; i < 20; ++i)
        t.add(QStringLiteral("CloseConteyner"),
              timed([&] { bd.CloseConteyner(facts.closedContainer, QString()); }));

    const QDate journalDay = facts.firstDay.addDays(facts.firstDay.daysTo(facts.lastDay) / 2);
    StringGrid grid(22);
    grid.appendRow({QStringLiteral("№")});
    for (int i = 0; i < 5; ++i) {
        t.add(QStringLiteral("ShowJurnal (one day)"), timed([&] {
                  bd.ShowJurnal(grid, journalDay.startOfDay(), QDateTime(journalDay, QTime(23, 59, 59)));
              }));
    }
    t.note = QStringLiteral("journal day %1: %2 rows")
                 .arg(journalDay.toString(Qt::ISODate))
                 .arg(grid.rowCount() - 1);

    bd.setDurable(true);
    Timings flushed;
    createAndPrint(bd, raw, facts, flushed);
    t.add(QStringLiteral("= create-and-print, flushed"),
          median(flushed.samples.at(QStringLiteral("= one create-and-print"))));
    t.add(QStringLiteral("  its two commits, flushed"),
          median(flushed.samples.at(QStringLiteral("InsertNewGoodFas"))) +
              median(flushed.samples.at(QStringLiteral("UpdateBarCodeOperations"))));
    return t;
}

void dropIndexes(SqlDatabase& raw) {
    const QueryResult names =
        raw.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    for (int r = 0; r < names.rowCount(); ++r)
        raw.exec(QStringLiteral("DROP INDEX \"%1\"").arg(names.value(r, 0)));
}

void runSize(const QString& folder, const BenchShape& shape) {
    const QString path = QDir(folder).filePath(QStringLiteral("bench-%1.sl3").arg(shape.items));
    QFile::remove(path);
    BenchHost host;
    BenchStore bd;
    bd.setHost(&host);
    bd.CreateClearBD(path);
    SqlDatabase raw;
    raw.open(path);
    dropIndexes(raw);

    const Clock::time_point buildStart = Clock::now();
    const BenchDatabaseFacts facts = fillBenchDatabase(path, shape);
    const double buildMs = msSince(buildStart);
    const QString rows = raw.query(QStringLiteral("SELECT COUNT(*) FROM tblOperations")).value(0, 0);

    const Timings without = measure(bd, raw, facts);
    const Clock::time_point indexStart = Clock::now();
    createJournalIndexes(raw);
    const double indexMs = msSince(indexStart);
    const Timings with = measure(bd, raw, facts);

    std::printf(
        "\n%s packed items in %d containers (%d goods, %d operators); built in %.0f ms, indexes in %.0f "
        "ms; %s\n",
        qPrintable(rows), shape.containers, shape.goods, shape.operators, buildMs, indexMs,
        qPrintable(with.note));
    std::printf("| %-28s | %14s | %14s |\n", "operation (median ms)", "no indexes", "with indexes");
    std::printf("|%s|%s|%s|\n", "------------------------------", "----------------", "----------------");
    for (const QString& name : with.order)
        std::printf("| %-28s | %14.3f | %14.3f |\n", qPrintable(name), median(without.samples.at(name)),
                    median(with.samples.at(name)));
    std::fflush(stdout);
    raw.close();
    QFile::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_data: cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    runSize(folder, BenchShape{1000, 10});
    runSize(folder, BenchShape{1000000, 10000});
    return 0;
}

// One press of "Создать и печать" in the default mode (items outside containers) as the packing page runs
// it against the data store, at several sizes of the good's history, beside the same statements run by a
// plain C program. Prints one table; `bench_data --help` says more.
#include "BenchDatabase.h"

#include "data/BarCodeTemplate.h"
#include "data/ContainerStatements.h"
#include "data/DatabasePreparation.h"
#include "data/OperationsStatements.h"
#include "data/TTSqlBD.h"
#include "support/StillHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Printed for --help and after a refused argument.
const char* const usage = R"(usage: bench_data [--folder DIR] [--sizes N,N,...] [--presses N]

Times one press of "Создать и печать" in the default mode (items outside containers) as the
packing page runs it against the data store: TTSqlBD::InsertPackedItem gives the running numbers,
stores the item and its numbered barcode, and reads back the good's totals and the label values,
all in one write transaction. Beside it, a plain C program runs the same statements on the same
file (each prepared once, one transaction, values read as the engine's texts), and, for scale, the
same with the good's totals summed afresh from its items instead of read from the totals the file
keeps (how they were read before).

For each size of the good's history (its items outside containers; default 1000,100000,1000000)
it builds a database by bulk inserts, prepares it as the workstation does when opening it (indexes,
kept totals; timed), and prints median and 99th percentile in ms of N presses (default 500) with the
commit's flush off (synchronous=OFF: the program's own work) and of N/2 presses with it on
(synchronous=FULL with the rollback journal, as the workstation runs).

Then the file is switched to the write-ahead log ([DB] Journal=wal) and N/2 presses are timed again,
ours and plain C, each commit synced; beside them the physical limit: one write of as many pages as a
press adds to the log (counted on a plain connection) and one fdatasync, into a file of the same folder.

The databases go to a new temporary folder, removed at the end, or into DIR (left there). Put DIR
on tmpfs (/dev/shm) to see the work without any disk; on a disk the flush dominates.
)";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0;
    double p99 = 0;
    double cpuMedian = 0; // the thread's processor time: on a busy machine wall time counts waits too
};

// Only the calling thread's processor time, in milliseconds; time spent waiting is not counted.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The median is the upper middle for even counts. With 500 samples it is index 250, and the p99 is
// index min(499, 495) = 495. With 10 samples the p99 is the largest value. cpuMedian is left at 0
// for the caller to fill.
Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return {};
    return {samples[samples.size() / 2],
            samples[std::min(samples.size() - 1, size_t(double(samples.size()) * 0.99))]};
}

// The data store with its connection in reach, to switch the flush of commits off and on.
class BenchStore : public TTSqlBD {
public:
    // synchronous is a per-connection setting, so this changes only the store's own connection.
    void setDurable(bool durable) {
        db.exec(durable ? QStringLiteral("PRAGMA synchronous = FULL")
                        : QStringLiteral("PRAGMA synchronous = OFF"));
    }
};

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The press as a plain C program writes it: the statements the data store runs, prepared once.
class PlainPress {
public:
    // Opens its own connection to the same file as the store. The busy timeout lets it wait up to
    // 5 s for the store's write lock instead of failing at once.
    PlainPress(const QString& path, bool totalsSummed)
        : totalsSummed(totalsSummed) {
        check(db, sqlite3_open(path.toUtf8().constData(), &db), "open");
        sqlite3_busy_timeout(db, 5000);
        // IMMEDIATE takes the write lock when the transaction begins, as the store's press writes.
        begin = prepare(QLatin1StringView("BEGIN IMMEDIATE TRANSACTION"));
        commit = prepare(QLatin1StringView("COMMIT"));
        next = prepare(OperationsStatements::nextNumberOfGood);
        insert = prepare(OperationsStatements::insertItem);
        barCode = prepare(OperationsStatements::updateItemBarCode);
        // The totals are either read from the kept totals or summed afresh from the good's items.
        totals = prepare(totalsSummed ? ContainerStatements::looseTotalsSummed
                                      : ContainerStatements::looseTotalsKept);
        label = prepare(OperationsStatements::itemLabel);
    }
    ~PlainPress() {
        for (sqlite3_stmt* stmt : {begin, commit, next, insert, barCode, totals, label})
            sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    void setDurable(bool durable) {
        check(db,
              sqlite3_exec(db, durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF", nullptr,
                           nullptr, nullptr),
              "pragma");
    }

    // The pages a commit adds to the write-ahead log, over a few presses on this connection (which then
    // checkpoints no more by itself: the measuring needs the log's own count).
    double logPagesPerPress(qint64 good, double day, int count) {
        int pages = 0;
        // The hook runs after each commit with the number of pages now in the log. For example, 12
        // pages after the warm-up press and 72 after 20 more give 3 pages a press.
        sqlite3_wal_hook(
            db,
            [](void* total, sqlite3*, const char*, int inLog) {
                *static_cast<int*>(total) = inLog;
                return SQLITE_OK;
            },
            &pages);
        press(good, day);
        const int first = pages;
        for (int i = 0; i < count; ++i)
            press(good, day);
        // Removing the hook restores no automatic checkpoints on this connection.
        sqlite3_wal_hook(db, nullptr, nullptr);
        return double(pages - first) / count;
    }

    int pageSize() {
        sqlite3_stmt* stmt = prepare(QLatin1StringView("PRAGMA page_size"));
        check(db, sqlite3_step(stmt), "page_size");
        const int size = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return size;
    }

    void press(qint64 good, double day) {
        run(begin);
        // The first parameter gets 0, the same value as the boxId "0" the store's press gets.
        sqlite3_bind_int64(next, 1, 0);
        sqlite3_bind_int64(next, 2, good);
        check(db, sqlite3_step(next), "next");
        // A NULL result, when no items have a number yet, starts the numbering at 1.
        const qint64 number = sqlite3_column_type(next, 0) == SQLITE_NULL ? 1 : sqlite3_column_int64(next, 0);
        sqlite3_reset(next);

        // The parameters are bound in the statement's order by a running index. The values match
        // the input runSize gives the store: quantity 1.234, tare 0.01, price 25.5, the day,
        // expiry 10 days later, a time at half past the day, and the running number twice.
        int i = 1;
        sqlite3_bind_int64(insert, i++, 0);
        sqlite3_bind_int64(insert, i++, good);
        sqlite3_bind_int64(insert, i++, 1);
        sqlite3_bind_double(insert, i++, 1.234);
        sqlite3_bind_double(insert, i++, 0.01);
        sqlite3_bind_double(insert, i++, 25.5);
        sqlite3_bind_double(insert, i++, day);
        sqlite3_bind_double(insert, i++, day + 10);
        sqlite3_bind_text(insert, i++, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(insert, i++, 1);
        sqlite3_bind_double(insert, i++, day + 0.5);
        sqlite3_bind_text(insert, i++, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(insert, i++, number);
        sqlite3_bind_int64(insert, i++, number);
        run(insert);
        const qint64 id = sqlite3_last_insert_rowid(db);

        char code[16];
        // "26" and the new row id padded to ten digits, for example id 42 → "260000000042". That
        // is 12 characters and a terminator within 16.
        std::snprintf(code, sizeof code, "26%010lld", static_cast<long long>(id));
        sqlite3_bind_text(barCode, 1, code, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(barCode, 2, id);
        run(barCode);

        sqlite3_bind_int64(totals, 1, good);
        sqlite3_bind_int64(totals, 2, 1);
        readAll(totals);
        sqlite3_bind_int64(label, 1, id);
        readAll(label);
        // Commits the press; with synchronous = FULL the commit waits for the flush.
        run(commit);
    }

private:
    sqlite3_stmt* prepare(QLatin1StringView sql) {
        sqlite3_stmt* stmt = nullptr;
        check(db,
              sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
              sql.data());
        return stmt;
    }
    void run(sqlite3_stmt* stmt) {
        check(db, sqlite3_step(stmt), sqlite3_sql(stmt));
        sqlite3_reset(stmt);
    }
    // Every value read as text, as a program filling its fields would.
    void readAll(sqlite3_stmt* stmt) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                textBytes += size_t(sqlite3_column_bytes(stmt, c)) + (sqlite3_column_text(stmt, c) ? 1 : 0);
        }
        check(db, rc, sqlite3_sql(stmt));
        sqlite3_reset(stmt);
    }

    bool totalsSummed;
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* barCode = nullptr;
    sqlite3_stmt* totals = nullptr;
    sqlite3_stmt* label = nullptr;
    size_t textBytes = 0;
};

struct Row {
    qint64 history = 0;
    double buildMs = 0;
    double prepareMs = 0;
    Figures ours, plain, summed;                      // flush off
    Figures oursFlushed, plainFlushed, summedFlushed; // flush on
    Figures oursLog, plainLog, syncedWrite;           // the write-ahead log, each commit synced
    double logPages = 0;
};

// Times each call by wall clock and by the thread's processor time. It returns the wall-clock
// median and p99 together with the processor-time median.
template <typename Press> Figures timePresses(int count, Press press) {
    std::vector<double> samples;
    std::vector<double> cpu;
    samples.reserve(size_t(count));
    cpu.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double cpuStart = threadCpuMs();
        const Clock::time_point start = Clock::now();
        press();
        samples.push_back(msSince(start));
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    Figures result = figures(samples);
    result.cpuMedian = figures(cpu).median;
    return result;
}

// The least a durable press can cost: its pages written once and flushed once, as the log does (each
// frame a page and a 24-byte header), into a file of the same folder whose blocks already exist.
Figures timeSyncedWrites(const QString& folder, int bytes, int count) {
    const QString path = QDir(folder).filePath(QStringLiteral("bench-data-synced-write"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.toStdString());
    // 64 pages are written and fsynced first, so the timed writes go to blocks that already exist
    // rather than growing the file.
    constexpr int Slots = 64;
    const std::vector<char> page(size_t(bytes), 'p');
    for (int i = 0; i < Slots; ++i) {
        if (::pwrite(fd, page.data(), page.size(), off_t(i) * bytes) != bytes)
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    ::fsync(fd);
    int next = 0;
    // Each timed step is one pwrite over the next of the 64 slots, then one fdatasync.
    const Figures result = timePresses(count, [&] {
        if (::pwrite(fd, page.data(), page.size(), off_t(next++ % Slots) * bytes) != bytes ||
            ::fdatasync(fd) != 0)
            throw std::runtime_error("write or flush failed");
    });
    ::close(fd);
    QFile::remove(path);
    return result;
}

Row runSize(const QString& folder, qint64 history, int presses) {
    const QString path = QDir(folder).filePath(QStringLiteral("bench-data-%1.sl3").arg(history));
    // A file left in the same folder by an earlier run is removed before building.
    QFile::remove(path);
    Row row;
    row.history = history;
    StillHost host;
    BenchStore bd;
    bd.setHost(&host);
    const Clock::time_point buildStart = Clock::now();
    const BenchGood good = buildGoodHistory(bd, path, history);
    row.buildMs = msSince(buildStart);
    const Clock::time_point prepareStart = Clock::now();
    // Opening the file prepares it, so prepareMs covers the indexes and totals the store adds.
    bd.OpenBD(path);
    row.prepareMs = msSince(prepareStart);

    // These values match what PlainPress binds, so both presses write the same row.
    PackedItemInput input;
    input.boxId = QStringLiteral("0");
    input.goodId = QString::number(good.id);
    input.qtty = QStringLiteral("1.234");
    input.tara = QStringLiteral("0.01");
    input.priceOut = QStringLiteral("25.5");
    input.date = QString::number(good.day);
    input.dateExpire = QString::number(good.day + 10);
    // The barcode is composed from the id the insert produced, with the same template as the built
    // good.
    input.barCodeForId = [](qint64 id) {
        return BarCodeTemplate::composeItem(QStringLiteral("26AAAAAAAAAA"), QStringLiteral("1"), QString(),
                                            25.5, 1.234, id);
    };
    const auto ours = [&] {
        bd.InsertPackedItem(input);
    };
    // Two more connections to the file: one reads the kept totals and one sums them afresh.
    PlainPress plain(path, false);
    PlainPress summed(path, true);
    const double day = double(good.day);

    // Each kind in turn, a few presses first to warm the caches.
    for (const bool durable : {false, true}) {
        // The durable pass gets half the presses, 250 of the default 500.
        const int count = durable ? presses / 2 : presses;
        // Summing a long history afresh takes long: fewer of those.
        const int summedCount = std::max(10, int(count * 1000 / std::max<qint64>(1000, history)));
        bd.setDurable(durable);
        plain.setDurable(durable);
        summed.setDurable(durable);
        // Warm-up presses; their figures are thrown away.
        timePresses(5, ours);
        timePresses(5, [&] { plain.press(good.id, day); });
        (durable ? row.oursFlushed : row.ours) = timePresses(count, ours);
        (durable ? row.plainFlushed : row.plain) = timePresses(count, [&] { plain.press(good.id, day); });
        (durable ? row.summedFlushed : row.summed) =
            timePresses(summedCount, [&] { summed.press(good.id, day); });
    }

    // The same file in the write-ahead log's mode, as a station opens it with Journal=wal.
    DatabaseEngineSettings logged;
    logged.journal = DatabaseEngineSettings::Journal::Wal;
    bd.setEngineSettings(logged);
    // Reopens the store with the log's journal mode. The plain connections still have synchronous
    // = FULL from the loop's last pass.
    bd.OpenBD(path);
    const int count = presses / 2;
    timePresses(5, ours);
    timePresses(5, [&] { plain.press(good.id, day); });
    row.oursLog = timePresses(count, ours);
    row.plainLog = timePresses(count, [&] { plain.press(good.id, day); });
    // Counted over 20 presses on the summed connection; only the page count is kept.
    row.logPages = summed.logPagesPerPress(good.id, day, 20);
    // For example, 3.2 pages a press with a page size of 4096 gives 4 * (4096 + 24) = 16,480 bytes
    // per write.
    const int frameBytes = int(std::ceil(row.logPages)) * (plain.pageSize() + 24);
    row.syncedWrite = timeSyncedWrites(folder, frameBytes, count);
    return row;
}

std::vector<qint64> parseSizes(const char* text) {
    std::vector<qint64> sizes;
    for (const QByteArray& part : QByteArray(text).split(',')) {
        bool ok = false;
        // Each part is trimmed and must be a whole number of at least 1. Empty text gives one
        // empty part, which fails, as does "5e3"; main turns the throw into exit code 2.
        const qint64 n = part.trimmed().toLongLong(&ok);
        if (!ok || n < 1)
            throw std::invalid_argument("bad size: " + part.toStdString());
        sizes.push_back(n);
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    QString folderArg;
    std::vector<qint64> sizes = {1000, 100000, 1000000};
    int presses = 500;
    try {
        for (int i = 1; i < argc; ++i) {
            const char* arg = argv[i];
            // An option that needs a value but comes last falls through to the unknown-argument
            // branch.
            const bool hasValue = i + 1 < argc;
            if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
                std::fputs(usage, stdout);
                return 0;
            } else if (!std::strcmp(arg, "--folder") && hasValue) {
                folderArg = QString::fromLocal8Bit(argv[++i]);
            } else if (!std::strcmp(arg, "--sizes") && hasValue) {
                sizes = parseSizes(argv[++i]);
            } else if (!std::strcmp(arg, "--presses") && hasValue) {
                // Fewer than 10 presses are raised to 10, and text that is not a number gives 0,
                // also raised to 10.
                presses = std::max(10, std::atoi(argv[++i]));
            } else {
                std::fprintf(stderr, "bench_data: unknown argument %s\n\n%s", arg, usage);
                return 2;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Removed when main returns; it is used only when no folder was given, and a given folder is
    // left in place.
    QTemporaryDir temporary;
    const QString folder = folderArg.isEmpty() ? temporary.path() : folderArg;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_data: cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("one press in the mode without containers, ms (median / p99); databases in %s\n",
                qPrintable(folder));
    // Reads the Linux load average, whose line ends with its own newline; if the file cannot be
    // read, nothing is printed.
    const auto printLoad = [] {
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            std::printf("load average: %s", load.readLine().constData());
    };
    printLoad();
    std::printf("| %-9s | %-17s | %-17s | %-17s | %-13s | %-17s | %-17s | %-17s |\n", "history",
                "ours, no flush", "plain C, no flush", "summed, no flush", "ours/C (cpu)", "ours, flush",
                "plain C, flush", "summed, flush");
    std::printf(
        "|-----------|-------------------|-------------------|-------------------|---------------|----------"
        "---------|-------------------|-------------------|\n");
    std::vector<Row> rows;
    for (const qint64 size : sizes) {
        try {
            const Row r = runSize(folder, size, presses);
            rows.push_back(r);
            const auto cell = [](const Figures& f) {
                return QStringLiteral("%1 / %2").arg(f.median, 0, 'f', 3).arg(f.p99, 0, 'f', 3);
            };
            // Ours against plain C without the flush, by wall-clock and by processor-time medians;
            // for example, 0.30 / 0.20 prints 1.50.
            const QString ratio = QStringLiteral("%1 (%2)")
                                      .arg(r.ours.median / r.plain.median, 0, 'f', 2)
                                      .arg(r.ours.cpuMedian / r.plain.cpuMedian, 0, 'f', 2);
            std::printf("| %9lld | %17s | %17s | %17s | %13s | %17s | %17s | %17s |\n",
                        static_cast<long long>(r.history), qPrintable(cell(r.ours)),
                        qPrintable(cell(r.plain)), qPrintable(cell(r.summed)), qPrintable(ratio),
                        qPrintable(cell(r.oursFlushed)), qPrintable(cell(r.plainFlushed)),
                        qPrintable(cell(r.summedFlushed)));
            // Each row appears as soon as its size is measured.
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_data: %lld items: %s\n", static_cast<long long>(size), e.what());
            // One failed size ends the run with exit code 1; the rows already printed stay, but
            // the later tables are not printed.
            return 1;
        }
    }
    std::printf(
        "\none press with each commit synced, ms (median / p99): rollback journal, write-ahead log, and "
        "one write of the press's log pages with one fdatasync\n");
    std::printf("| %-9s | %-17s | %-17s | %-17s | %-11s | %-17s | %-15s |\n", "history", "ours, rollback",
                "ours, WAL", "plain C, WAL", "log pages", "write+fdatasync", "ours WAL/write");
    std::printf(
        "|-----------|-------------------|-------------------|-------------------|-------------|------"
        "-------------|-----------------|\n");
    for (const Row& r : rows) {
        const auto cell = [](const Figures& f) {
            return QStringLiteral("%1 / %2").arg(f.median, 0, 'f', 3).arg(f.p99, 0, 'f', 3);
        };
        // The last column divides our write-ahead-log press by the bare write and flush, for the
        // median and then the p99.
        std::printf("| %9lld | %17s | %17s | %17s | %11.1f | %17s | %6.2f / %6.2f |\n",
                    static_cast<long long>(r.history), qPrintable(cell(r.oursFlushed)),
                    qPrintable(cell(r.oursLog)), qPrintable(cell(r.plainLog)), r.logPages,
                    qPrintable(cell(r.syncedWrite)), r.oursLog.median / r.syncedWrite.median,
                    r.oursLog.p99 / r.syncedWrite.p99);
    }
    std::printf("\n| %-9s | %-14s | %-28s |\n", "history", "built (bulk)",
                "prepared on open (indexes, totals)");
    std::printf("|-----------|----------------|------------------------------|\n");
    for (const Row& r : rows)
        std::printf("| %9lld | %11.0f ms | %25.0f ms |\n", static_cast<long long>(r.history), r.buildMs,
                    r.prepareMs);
    printLoad();
    // First and last follow the order given in --sizes, not the smallest and largest values.
    if (rows.size() > 1) {
        const Row& first = rows.front();
        const Row& last = rows.back();
        std::printf(
            "\nlargest / smallest history, ours: median %.2fx, p99 %.2fx without the flush; median %.2fx, "
            "p99 %.2fx with it\n",
            last.ours.median / first.ours.median, last.ours.p99 / first.ours.p99,
            last.oursFlushed.median / first.oursFlushed.median, last.oursFlushed.p99 / first.oursFlushed.p99);
    }
    return 0;
}

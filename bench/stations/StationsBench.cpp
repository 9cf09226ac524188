// Packing stations pressing "Создать и печать" at once, on one database file and on one database server,
// side by side in one run, and on the server the two ways of keeping running numbers unique between
// stations. Prints one table; `bench_stations --help` says more.
#include "BenchArguments.h"
#include "BenchCluster.h"
#include "BenchStation.h"

#include "data/BarCodeTemplate.h"
#include "data/DbError.h"
#include "data/GoodParameters.h"
#include "support/StillHost.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The 1000 in this text is retryLimit in BenchStation.cpp, and the default 5 seconds is set in
// main; keep them in step.
const char* const usage = R"(usage: bench_stations [--seconds S] [--cluster-dir DIR]

Times TTSqlBD::InsertPackedItem, the whole press (running numbers, the item, its numbered barcode,
totals and label values read back, one transaction), from several stations at once, each a thread
with a connection of its own, packing two goods in turn, odd stations into one shared container and
even ones outside containers:
  - a database file on disk (rollback journal, full synchronous commits: the workstation's default),
    one station and two stations flat out;
  - a PostgreSQL server started for the run (scripts/pg-cluster --durable: fsync and
    synchronous_commit on) in a new folder inside DIR (default /tmp, on disk), reached over its Unix
    socket, one, two and four stations flat out, and four at an operator's pace (a press a second
    each). With --cluster-dir /dev/shm the commits are not flushed to a disk: what remains is the
    software's own cost.
Then, on the server, the two ways of keeping running numbers unique between stations, two and four
stations flat out, all into one container, then all outside containers:
  - lock: the press above, which locks the numbered scope for its transaction;
  - retry: the same statements without the lock; a unique index refuses a number another station
    stored first, and the press rolls back and runs again. The server's schema has a unique index
    on a good's number within its scope; for this way the run adds one on a container's own number.
For each it prints presses a second over all stations, the median, 99th percentile and longest
press in ms (its runs again included), the longest of the stations' first presses apart from these
(on a new connection the first press prepares the statements the later ones reuse), how often a press ran again on average and at most, the
running numbers found twice afterwards (must be 0), and the presses that failed (a retrying press
gives up after 1000 runs again). Each configuration runs S seconds (default 5) on a new database.
)";

using Clock = std::chrono::steady_clock;

struct Place {
    bool server = false;
    QString target; // the file's path or the server's connection string
};

// Which stations pack into the shared container: the odd ones (the others outside containers), all, or
// none.
enum class Spread { Mixed, OneContainer, Loose };
enum class Numbering { Lock, Retry };

// A server is opened by connection string and a file by path, both on the given TTSqlBD.
void open(TTSqlBD& bd, const Place& place) {
    if (place.server)
        bd.OpenServer(place.target);
    else
        bd.OpenBD(place.target);
}

struct Catalogue {
    QStringList goods;
    qint64 box = 0;
};

// Each run gets a freshly created database holding two goods and one box. For the retry way, the
// container-number index is added before any item exists.
Catalogue create(const Place& place, Numbering numbering) {
    StillHost host;
    BenchStation bd;
    bd.setHost(&host);
    // Only the server needs a connection before CreateClearBD; for a file the path passed is
    // enough.
    if (place.server)
        bd.OpenServer(place.target);
    bd.CreateClearBD(place.target);
    if (numbering == Numbering::Retry)
        bd.guardContainerNumbers();
    Catalogue catalogue;
    for (const char* code : {"15", "16"}) {
        GoodParameters good;
        good.sName = QStringLiteral("Товар %1").arg(QLatin1String(code));
        good.sCode = QLatin1String(code);
        good.sPrice = QStringLiteral("25");
        good.sDate = good.sExpire = good.sEan13 = good.sEan132 = QStringLiteral("0");
        // The same barcode template that the stations' barCodeForId composes from, so the stored
        // barcodes follow the goods' own template.
        good.sShablonBarCode = QStringLiteral("26AAAAAAAAAA");
        good.sANumType = QStringLiteral("1");
        // Ids are kept as text because PackedItemInput takes goodId as text.
        catalogue.goods << QString::number(bd.NewGoodParameters(good));
    }
    catalogue.box = bd.createBox(QStringLiteral("1"));
    return catalogue;
}

struct Figures {
    double perSecond = 0;
    double median = 0;
    double p99 = 0;
    double longest = 0;
    // The longest of the stations' first presses, kept apart: on a new connection it prepares the
    // statements the later presses reuse.
    double first = 0;
    // Reruns summed over all stations divided by the number of timed presses.
    double retriesPerPress = 0;
    long mostRetries = 0; // of one press
    qint64 givenTwice = 0;
    long failed = 0;
};

struct Run {
    const char* name;
    bool server;
    int stations;
    double pace; // 0: flat out, else presses a second per station
    Spread spread;
    Numbering numbering;
};

// Runs run.stations threads until the deadline, each with its own BenchStation connection. It then
// reads the timings, which exclude each station's first press, and counts duplicates over a new
// connection once all threads have joined.
Figures runStations(const Place& place, const Run& run, double seconds) {
    const Catalogue catalogue = create(place, run.numbering);
    const int stations = run.stations;
    const double pace = run.pace;
    // These per-station vectors are sized before any thread starts, and each thread touches only
    // its own index s, so they need no lock. failed is shared, hence atomic.
    std::vector<std::vector<double>> samples(static_cast<size_t>(stations));
    std::vector<double> firstPress(static_cast<size_t>(stations), 0);
    std::atomic<long> failed{0};
    std::vector<long> retries(static_cast<size_t>(stations), 0);
    std::vector<long> mostRetries(static_cast<size_t>(stations), 0);
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int s = 0; s < stations; ++s) {
        // s is captured by value because the loop variable changes. Everything else is by
        // reference and outlives the threads, since they are joined below.
        threads.emplace_back([&, s] {
            StillHost host;
            BenchStation bd;
            bd.setHost(&host);
            bool opened = false;
            PackedItemInput input;
            // With Mixed, stations 1 and 3 pack into the box and stations 0 and 2 outside
            // containers.
            const bool inContainer =
                run.spread == Spread::OneContainer || (run.spread == Spread::Mixed && s % 2 == 1);
            input.boxId = inContainer ? QString::number(catalogue.box) : QStringLiteral("0");
            input.qtty = QStringLiteral("0.5");
            input.tara = QStringLiteral("0.01");
            input.priceOut = QStringLiteral("25");
            input.date = input.dateExpire = QStringLiteral("46000");
            input.barCodeForId = [](qint64 id) {
                return BarCodeTemplate::composeItem(QStringLiteral("26AAAAAAAAAA"),
                                                    BarCodeTemplate::Ean13Kind, QString(), 25, 0.5, id);
            };
            // Paced presses are scheduled from this moment at 1/pace second steps, so with pace 1
            // the presses fall at 0, 1, 2 … seconds. A press that overruns its slot makes
            // sleep_until return at once, and the station catches up.
            Clock::time_point next = Clock::now();
            // The deadline is checked before each press, so the last press may finish after end;
            // elapsed is measured after the join to include it.
            for (long n = 0; Clock::now() < end; ++n) {
                if (pace > 0) {
                    std::this_thread::sleep_until(next);
                    next +=
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / pace));
                }
                // Goods alternate: even presses pack the first good, odd ones the second.
                input.goodId = catalogue.goods.at(int(n % 2));
                Clock::time_point pressed = Clock::now();
                try {
                    // Opened inside the try: a shared file another station holds busy is a failed press
                    // to count and try again, not an exception that ends the run with its cluster left
                    // running.
                    if (!opened) {
                        open(bd, place);
                        opened = true;
                        // The clock restarts after a successful open, so connecting is not counted
                        // in the first press.
                        pressed = Clock::now();
                    }
                    if (run.numbering == Numbering::Retry) {
                        long pressRetries = 0;
                        bd.pressRetrying(input, pressRetries);
                        retries[size_t(s)] += pressRetries;
                        mostRetries[size_t(s)] = std::max(mostRetries[size_t(s)], pressRetries);
                    } else {
                        bd.InsertPackedItem(input);
                    }
                    const double ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                    if (n == 0)
                        firstPress[size_t(s)] = ms;
                    else
                        samples[size_t(s)].push_back(ms);
                } catch (const DbError& e) {
                    // Only the first failure's text is printed, so a busy file does not flood
                    // stderr; the rest are just counted.
                    if (failed++ == 0)
                        std::fprintf(stderr, "bench_stations: %s\n", qPrintable(e.text()));
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Throughput is over wall time from start to the last join, first presses not counted in the
    // numerator.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& station : samples)
        all.insert(all.end(), station.begin(), station.end());
    std::sort(all.begin(), all.end());
    Figures figures;
    figures.failed = failed;
    // firstPress holds one entry per station and stations is at least 1, so max_element has an
    // element to return.
    figures.first = *std::max_element(firstPress.begin(), firstPress.end());
    {
        StillHost host;
        BenchStation bd;
        bd.setHost(&host);
        open(bd, place);
        figures.givenTwice = bd.numbersGivenTwice();
    }
    // With no timed presses, only failed, first and givenTwice are filled; the rest stay 0.
    if (all.empty())
        return figures;
    figures.perSecond = double(all.size()) / elapsed;
    figures.retriesPerPress =
        double(std::accumulate(retries.begin(), retries.end(), 0L)) / double(all.size());
    figures.mostRetries = *std::max_element(mostRetries.begin(), mostRetries.end());
    figures.median = all[all.size() / 2];
    // Index is floor(size × 0.99), clamped: 1000 presses give index 990, 50 give 49, the longest.
    figures.p99 = all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
    figures.longest = all.back();
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 5;
    QString clusterDir;
    const auto exit = BenchArguments("bench_stations", usage)
                          .number("--seconds", seconds, 0.5)
                          .text("--cluster-dir", clusterDir)
                          .parse(argc, argv);
    if (exit)
        return *exit;
    int status = 0;
    try {
        // The cluster serves all server runs and is destroyed when the try block is left, normally
        // or by an exception.
        BenchCluster cluster(clusterDir);
        QTemporaryDir dir;
        std::printf("%-46s %9s %8s %8s %9s %7s %8s %5s %6s %7s\n", "stations", "presses/s", "median", "p99",
                    "longest", "first", "retries", "most", "twice", "failed");
        // The rows print in this order. Each run gets its own database, numbered by n: shop1 for
        // the first run, shop14 for the last.
        const Run runs[] = {
            {"file, 1 station flat out", false, 1, 0, Spread::Mixed, Numbering::Lock},
            {"file, 2 stations flat out", false, 2, 0, Spread::Mixed, Numbering::Lock},
            {"server, 1 station flat out", true, 1, 0, Spread::Mixed, Numbering::Lock},
            {"server, 2 stations flat out", true, 2, 0, Spread::Mixed, Numbering::Lock},
            {"server, 4 stations flat out", true, 4, 0, Spread::Mixed, Numbering::Lock},
            {"server, 4 stations, a press a second each", true, 4, 1, Spread::Mixed, Numbering::Lock},
            {"server, 2 into one container, lock", true, 2, 0, Spread::OneContainer, Numbering::Lock},
            {"server, 2 into one container, retry", true, 2, 0, Spread::OneContainer, Numbering::Retry},
            {"server, 4 into one container, lock", true, 4, 0, Spread::OneContainer, Numbering::Lock},
            {"server, 4 into one container, retry", true, 4, 0, Spread::OneContainer, Numbering::Retry},
            {"server, 2 outside containers, lock", true, 2, 0, Spread::Loose, Numbering::Lock},
            {"server, 2 outside containers, retry", true, 2, 0, Spread::Loose, Numbering::Retry},
            {"server, 4 outside containers, lock", true, 4, 0, Spread::Loose, Numbering::Lock},
            {"server, 4 outside containers, retry", true, 4, 0, Spread::Loose, Numbering::Retry},
        };
        int n = 0;
        for (const Run& run : runs) {
            ++n;
            const Place place{run.server, run.server ? cluster.createDatabase(QStringLiteral("shop%1").arg(n))
                                                     : dir.filePath(QStringLiteral("shop%1.sl3").arg(n))};
            const Figures f = runStations(place, run, seconds);
            const bool retrying = run.numbering == Numbering::Retry;
            // The QByteArray temporaries live until the end of the printf call, so their constData
            // stays valid. Lock runs show "-" because pressing with the lock counts no reruns.
            std::printf("%-46s %9.0f %8.2f %8.2f %9.2f %7.2f %8s %5s %6lld %7ld\n", run.name, f.perSecond,
                        f.median, f.p99, f.longest, f.first,
                        retrying ? QByteArray::number(f.retriesPerPress, 'f', 2).constData() : "-",
                        retrying ? QByteArray::number(qint64(f.mostRetries)).constData() : "-", f.givenTwice,
                        f.failed);
            std::fflush(stdout);
            // Only duplicated numbers fail the program. Failed presses are reported in their
            // column but leave status at 0.
            if (f.givenTwice != 0)
                status = 1;
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_stations: %s\n", qPrintable(e.text()));
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stations: %s\n", e.what());
        status = 1;
    }
    return status;
}

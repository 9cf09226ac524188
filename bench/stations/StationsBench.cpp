// Packing stations pressing "Создать и печать" at once, on one database file and on one database server,
// side by side in one run. Prints one table; `bench_stations --help` says more.
#include "data/DataStoreHost.h"
#include "data/DbError.h"
#include "data/GoodParameters.h"
#include "data/PostgresDatabase.h"
#include "data/TTSqlBD.h"
#include "packing/BarCodeTemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const char* const usage = R"(usage: bench_stations [--seconds S]

Times TTSqlBD::InsertPackedItem, the whole press (running numbers, the item, its numbered barcode,
totals and label values read back, one transaction), from several stations at once, each a thread
with a connection of its own, packing two goods in turn, odd stations into one shared container and
even ones outside containers:
  - a database file on disk (rollback journal, full synchronous commits: the workstation's default),
    one station and two stations flat out;
  - a PostgreSQL server started for the run (scripts/pg-cluster --durable: fsync and
    synchronous_commit on) in a temporary folder on the same disk, reached over its Unix socket,
    one, two and four stations flat out, and four at an operator's pace (a press a second each).
For each it prints presses a second over all stations, and the median, 99th percentile and longest
press in ms. Each configuration runs S seconds (default 5) on a new database.
)";

using Clock = std::chrono::steady_clock;

class BenchHost : public DataStoreHost {
public:
    QString GlobalUserId() const override { return QStringLiteral("1"); }
    QDateTime containerClosingTime() const override { return QDateTime::currentDateTime(); }
    void writeDbPath(const QString&) override {}
};

struct Place {
    bool server = false;
    QString target; // the file's path or the server's connection string
};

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

Catalogue create(const Place& place) {
    BenchHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    if (place.server)
        bd.OpenServer(place.target);
    bd.CreateClearBD(place.target);
    Catalogue catalogue;
    for (const char* code : {"15", "16"}) {
        GoodParameters good;
        good.sName = QStringLiteral("Товар %1").arg(QLatin1String(code));
        good.sCode = QLatin1String(code);
        good.sPrice = QStringLiteral("25");
        good.sDate = good.sExpire = good.sEan13 = good.sEan132 = QStringLiteral("0");
        good.sShablonBarCode = QStringLiteral("26AAAAAAAAAA");
        good.sANumType = QStringLiteral("1");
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
    long failed = 0;
};

// Runs the stations for the time given; pace 0 is flat out, else presses a second per station.
Figures runStations(const Place& place, int stations, double seconds, double pace) {
    const Catalogue catalogue = create(place);
    std::vector<std::vector<double>> samples(static_cast<size_t>(stations));
    std::atomic<long> failed{0};
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            BenchHost host;
            TTSqlBD bd;
            bd.setHost(&host);
            open(bd, place);
            PackedItemInput input;
            input.boxId = s % 2 ? QString::number(catalogue.box) : QStringLiteral("0");
            input.qtty = QStringLiteral("0.5");
            input.tara = QStringLiteral("0.01");
            input.priceOut = QStringLiteral("25");
            input.date = input.dateExpire = QStringLiteral("46000");
            input.barCodeForId = [](qint64 id) {
                return BarCodeTemplate::composeItem(QStringLiteral("26AAAAAAAAAA"),
                                                    BarCodeTemplate::Ean13Kind, QString(), 25, 0.5, id);
            };
            Clock::time_point next = Clock::now();
            for (long n = 0; Clock::now() < end; ++n) {
                if (pace > 0) {
                    std::this_thread::sleep_until(next);
                    next +=
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / pace));
                }
                input.goodId = catalogue.goods.at(int(n % 2));
                const Clock::time_point pressed = Clock::now();
                try {
                    bd.InsertPackedItem(input);
                    samples[size_t(s)].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
                } catch (const DbError& e) {
                    if (failed++ == 0)
                        std::fprintf(stderr, "bench_stations: %s\n", qPrintable(e.text()));
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& station : samples)
        all.insert(all.end(), station.begin(), station.end());
    std::sort(all.begin(), all.end());
    Figures figures;
    figures.failed = failed;
    if (all.empty())
        return figures;
    figures.perSecond = double(all.size()) / elapsed;
    figures.median = all[all.size() / 2];
    figures.p99 = all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
    figures.longest = all.back();
    return figures;
}

bool cluster(const QStringList& args) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(PG_CLUSTER_SCRIPT), args);
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(0.5, std::atof(argv[++i]));
        } else {
            std::fputs(usage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    QTemporaryDir dir;
    const QString info = dir.filePath(QStringLiteral("cluster"));
    if (!cluster({QStringLiteral("start"), info, QStringLiteral("--durable")}))
        return 1;
    int status = 0;
    try {
        QFile file(info);
        file.open(QIODevice::ReadOnly);
        const QString clusterConnection = QString::fromUtf8(file.readAll().split('\n').value(1));
        PostgresDatabase admin;
        admin.open(clusterConnection);

        std::printf("%-44s %9s %8s %8s %9s %7s\n", "stations", "presses/s", "median", "p99", "longest",
                    "failed");
        struct Run {
            const char* name;
            bool server;
            int stations;
            double pace;
        };
        const Run runs[] = {
            {"file, 1 station flat out", false, 1, 0},
            {"file, 2 stations flat out", false, 2, 0},
            {"server, 1 station flat out", true, 1, 0},
            {"server, 2 stations flat out", true, 2, 0},
            {"server, 4 stations flat out", true, 4, 0},
            {"server, 4 stations, a press a second each", true, 4, 1},
        };
        int n = 0;
        for (const Run& run : runs) {
            Place place{run.server, dir.filePath(QStringLiteral("shop%1.sl3").arg(++n))};
            if (run.server) {
                const QString database = QStringLiteral("shop%1").arg(n);
                admin.exec(QStringLiteral("CREATE DATABASE %1").arg(database));
                place.target =
                    QString(clusterConnection)
                        .replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
            }
            const Figures f = runStations(place, run.stations, seconds, run.pace);
            std::printf("%-44s %9.0f %8.2f %8.2f %9.2f %7ld\n", run.name, f.perSecond, f.median, f.p99,
                        f.longest, f.failed);
            std::fflush(stdout);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_stations: %s\n", qPrintable(e.text()));
        status = 1;
    }
    cluster({QStringLiteral("stop"), info});
    return status;
}

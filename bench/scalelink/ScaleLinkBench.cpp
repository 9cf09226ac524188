// Latency of the scale link: a weight changes on a simulated scale at a random moment of the polling,
// and the clock stops when UpdateAvtomatVes sees the new weight. All seven types run at once, each on
// its own pseudo-terminal at its own baud rate, in one event loop as in the workstation.
#include "scalelink/AutoPackingPage.h"
#include "scalelink/ScaleLink.h"
#include "scalelink/ScaleTypes.h"
#include "station/ScaleState.h"
#include "station/WorkstationConfig.h"

#include "SimEndpoint.h"
#include "WorkstationSimProtocols.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sees every trigger run; the link calls it with the weight it has just applied.
class WatchingPage : public AutoPackingPage {
public:
    explicit WatchingPage(const ScaleState& state)
        : state(state) {}
    bool automaticPackingOn() const override {
        seen(state.VesNow);
        return false; // watch only: no codes, no items
    }
    void FindAutoGood(int) override {}
    void pressCreateAndPrint() override {}
    void setAutoProgress(int) override {}
    int autoProgressMaximum() const override { return 0; }

    std::function<void(int)> seen;
    const ScaleState& state;
};

struct Bench {
    std::string protocol;
    int type = 0;
    int requestBytes = 0;
    int answerBytes = 0;
    ScaleState state;
    WorkstationConfig config;
    std::unique_ptr<ScaleLink> link;
    std::unique_ptr<SimEndpoint> sim;
    std::unique_ptr<WatchingPage> page;
    QElapsedTimer clock;
    int target = 0;
    bool waiting = false;
    std::vector<double> samples;

    double wireMs() const {
        const int bits = workstationProtocolBitsPerChar(protocol);
        return 1000.0 * (requestBytes + answerBytes) * bits / workstationProtocolBaud(protocol);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int changes = 200;
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--changes") == 0)
            changes = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--protocol") == 0)
            only = argv[++i];
    }

    QTemporaryDir folder;
    // Bytes on the wire for one reading: request and answer (CAS LP: every byte of its exchange).
    const struct {
        const char* protocol;
        int type, request, answer;
    } types[] = {
        {"bta60", ScaleTypeBta60, 3, 18},      {"bh-ci", ScaleTypeBhCi, 4, 10},
        {"a12e", ScaleTypeA12e, 1, 13},        {"tbe", ScaleTypeTbe, 4, 14},
        {"cas-lp16", ScaleTypeCasLp16, 2, 18}, {"cas-lp15", ScaleTypeCasLp15, 2, 13},
        {"r320", ScaleTypeR320, 11, 20},
    };
    std::vector<std::unique_ptr<Bench>> benches;
    int running = 0;
    for (const auto& t : types) {
        if (!only.empty() && only != t.protocol)
            continue;
        auto b = std::make_unique<Bench>();
        b->protocol = t.protocol;
        b->type = t.type;
        b->requestBytes = t.request;
        b->answerBytes = t.answer;
        b->sim =
            SimEndpoint::OpenPty(makeWorkstationSimProtocol(t.protocol), workstationProtocolBaud(t.protocol));
        b->sim->SetBitsPerChar(workstationProtocolBitsPerChar(t.protocol));
        b->link = std::make_unique<ScaleLink>(b->state, b->config);
        b->page = std::make_unique<WatchingPage>(b->state);
        b->link->setPageProvider([page = b->page.get()] { return page; });
        const QString port = folder.filePath(QString::fromLatin1(t.protocol));
        QFile::link(QString::fromStdString(b->sim->SlavePath()), port);
        if (!b->link->open(port, t.type)) {
            std::fprintf(stderr, "bench_scalelink: cannot open %s\n", t.protocol);
            return 1;
        }
        ++running;
        Bench* bench = b.get();
        // The next change comes at a random moment within one poll period after the last was seen.
        auto change = std::make_shared<std::function<void()>>();
        *change = [bench, change, changes, &running] {
            if (int(bench->samples.size()) >= changes) {
                if (--running == 0)
                    QCoreApplication::quit();
                return;
            }
            const int period = scaleLine(bench->type).sendIntervalMs;
            QTimer::singleShot(int(QRandomGenerator::global()->bounded(period)), [bench] {
                bench->target = bench->target == 1500 ? 2500 : 1500;
                SimReading reading = bench->sim->Reading();
                reading.weight = bench->target / 1000.0;
                bench->sim->SetReading(reading);
                bench->clock.start();
                bench->waiting = true;
            });
        };
        bench->page->seen = [bench, change](int grams) {
            if (bench->waiting && grams == bench->target) {
                bench->samples.push_back(bench->clock.nsecsElapsed() / 1e6);
                bench->waiting = false;
                (*change)();
            }
        };
        QTimer::singleShot(1500, *change); // after the first readings
        benches.push_back(std::move(b));
    }
    app.exec();

    std::printf("%-10s %6s %8s %10s %8s %9s %9s\n", "type", "baud", "changes", "median ms", "p95 ms",
                "worst ms", "goal ms");
    for (auto& b : benches) {
        std::sort(b->samples.begin(), b->samples.end());
        const double median = b->samples[b->samples.size() / 2];
        const double p95 = b->samples[b->samples.size() * 95 / 100];
        const double worst = b->samples.back();
        const double goal = scaleLine(b->type).sendIntervalMs + b->wireMs() + 5.0;
        std::printf("%-10s %6d %8zu %10.1f %8.1f %9.1f %9.1f %s\n", b->protocol.c_str(),
                    workstationProtocolBaud(b->protocol), b->samples.size(), median, p95, worst, goal,
                    worst <= goal ? "met" : "MISSED");
    }
    return 0;
}

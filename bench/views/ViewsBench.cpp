// Times the container and journal views on a database of a million packed items, in a file and the same
// rows on a database server: from the press of a button to the painted grid, the month's CSV export with
// its progress bar, and the longest stretch the window could not repaint. Prints one table;
// `bench_views --help` says more.
#include "BenchCluster.h"
#include "BenchDatabase.h"
#include "BenchServerCopy.h"

#include "data/DbError.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "shell/AppPaths.h"
#include "shell/FileDialogs.h"
#include "shell/Messages.h"
#include "shell/TFMain.h"
#include "shell/Workstation.h"
#include "ui_TFrameBoxesList.h"
#include "ui_TFrameJurnal.h"
#include "views/GridCsv.h"
#include "views/JournalModel.h"
#include "views/StringGridModel.h"
#include "views/TFrameBoxesList.h"
#include "views/TFrameJurnal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const char* const usage = R"(usage: bench_views [--folder DIR] [--items N] [--cluster-dir DIR]

Times the views as the operator uses them, offscreen, on a database of N packed items (default
1000000) in containers of 100, 2,000 a day: from the press of "Обновить" to the painted grid for
the journal of one day and of fifty days (about 100,000 rows: the first rows, then the rest while
the window handles its events, with the longest step the window could not answer), scrolling
through it, its CSV export with the progress bar, and the container list of thirty days. Wall and
processor time in ms (of all the program's threads, the journal's reader included, so it can exceed
the wall time), and the memory the fifty days' rows take (the heap's growth, and the rows' own count
of bytes).

The journal is timed twice, side by side: on the database file, and on the same rows in a database
on a PostgreSQL server started for the run (scripts/pg-cluster --durable) in a new folder inside
the cluster's DIR (default /tmp, on disk; /dev/shm leaves the disk out), reached over its Unix
socket. The rows go onto the server by COPY, then the server database is vacuumed and analysed, as
one that has run for a while is; that is not timed in the table.

The database file goes to a new temporary folder, removed at the end, or into DIR (left there). It
is built without the workstation's indexes and then opened as the workstation opens a file, which
adds them (timed).
)";

// The bytes the heap hands out now.
qint64 heapInUse() {
    return qint64(mallinfo2().uordblks);
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's processor time: on a machine shared with other work the wall clock also counts the
// time the process waited for a core.
double cpuMs() {
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timed(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMs();
    work();
    return {msSince(start), cpuMs() - cpuStart};
}

// Messages that answer nothing and show nothing, and a save dialog that names one file.
class SilentMessages : public Messages {
public:
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void warning(const QString&) override {}
    void information(const QString&) override {}
    void attention(const QString&) override {}
    bool question(const QString&) override { return false; }
    void beep() override {}
    int execDialog(QDialog&) override { return 0; }
};

class FixedFile : public FileDialogs {
public:
    QString name;
    QString openFileName(QWidget*, const QString&) override { return name; }
    QString saveFileName(QWidget*, const QString&, bool) override { return name; }
};

// Presses the button and paints the grid at once, as the window would on its next frame.
Timing pressAndPaint(QAbstractButton& button, QWidget& grid) {
    return timed([&] {
        button.click();
        grid.repaint();
    });
}

Timing median(std::vector<Timing> samples) {
    std::sort(samples.begin(), samples.end(),
              [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    return samples[samples.size() / 2];
}

template <typename Page> void showPage(Page& page) {
    page.resize(1200, 700);
    page.OnCreated();
    page.show();
    QApplication::processEvents();
}

// The median of five presses of a page's refresh button on one period.
template <typename Form>
Timing refreshMedian(Form& ui, QAbstractButton& button, QWidget& grid, QDate from, QDate to) {
    std::vector<Timing> samples;
    for (int i = 0; i < 5; ++i) {
        ui.eDateFrom->setDate(from);
        ui.eDateTo->setDate(to);
        samples.push_back(pressAndPaint(button, grid));
    }
    return median(samples);
}

struct Measure {
    QString name;
    Timing ms;
    QString note;
};

// The journal page on one database, pressed as the operator does: one day, then fifty days shown whole,
// scrolled through and exported.
std::vector<Measure> measureJournal(TTSqlBD& bd, QDate day, QDate monthEnd, FixedFile& fileDialog,
                                    const QString& csvPath) {
    std::vector<Measure> rows;
    TFrameJurnal journal(bd);
    showPage(journal);
    Ui::TFrameJurnal& jui = *journal.form();
    rows.push_back({QStringLiteral("journal, one day"),
                    refreshMedian(jui, *jui.sBitBtn2, *jui.StringGrid1->viewport(), day, day),
                    QStringLiteral("%1 rows").arg(journal.gridModel().rowCount())});

    jui.eDateFrom->setDate(day);
    jui.eDateTo->setDate(monthEnd);
    journal.OnCreated();
    jui.eDateFrom->setDate(day);
    jui.eDateTo->setDate(monthEnd);
    const qint64 heapBefore = heapInUse();
    const Timing first = pressAndPaint(*jui.sBitBtn2, *jui.StringGrid1->viewport());
    rows.push_back({QStringLiteral("journal, fifty days: first"), first,
                    QStringLiteral("%1 rows shown").arg(journal.gridModel().rowCount())});
    {
        // The rest of the period comes in while the window handles its events; the longest single
        // step is the longest the window could not answer.
        double longestStep = 0;
        const Timing rest = timed([&] {
            while (journal.loading()) {
                const Clock::time_point step = Clock::now();
                QApplication::processEvents();
                longestStep = std::max(longestStep, msSince(step));
            }
            jui.StringGrid1->viewport()->repaint();
        });
        rows.push_back({QStringLiteral("  all of it"), rest,
                        QStringLiteral("%1 rows, longest step %2 ms")
                            .arg(journal.gridModel().rowCount())
                            .arg(longestStep, 0, 'f', 0)});
        const int shown = std::max(1, journal.gridModel().rowCount());
        rows.push_back({QStringLiteral("  from the button to all shown"),
                        {first.wall + rest.wall, first.cpu + rest.cpu},
                        QStringLiteral("%1 bytes a row (heap), %2 (rows' own count)")
                            .arg((heapInUse() - heapBefore) / shown)
                            .arg(journal.gridModel().rows().bytesUsed() / shown)});
    }
    {
        QScrollBar& bar = *jui.StringGrid1->verticalScrollBar();
        const Timing scroll = timed([&] {
            for (int step = 0; step <= 20; ++step) {
                bar.setValue(bar.maximum() * step / 20);
                jui.StringGrid1->viewport()->repaint();
            }
        });
        rows.push_back({QStringLiteral("  scroll through it, 21 pages"), scroll, QString()});
    }

    // The export as the page runs it, timing the longest wait between two repaints of the window.
    fileDialog.name = csvPath;
    double longestPause = 0;
    Clock::time_point last = Clock::now();
    int moves = 0;
    QObject::connect(jui.sProgressBar1, &QProgressBar::valueChanged, [&] {
        longestPause = std::max(longestPause, msSince(last));
        last = Clock::now();
        ++moves;
    });
    last = Clock::now();
    const Timing exported = timed([&] { jui.sBitBtn1->click(); });
    rows.push_back({QStringLiteral("CSV export, fifty days"), exported,
                    QStringLiteral("%1 MB, bar moved %2 times, longest pause %3 ms")
                        .arg(QFileInfo(csvPath).size() / 1e6, 0, 'f', 1)
                        .arg(moves)
                        .arg(longestPause, 0, 'f', 0)});
    return rows;
}

// One line of the table: the file's figures, and the server's where the server was measured too.
struct Row {
    QString name;
    Timing file;
    std::optional<Timing> server;
    QString note;
};

QString cell(const std::optional<Timing>& ms, double Timing::*part) {
    return ms ? QString::number((*ms).*part, 'f', 1) : QString();
}

} // namespace

int main(int argc, char** argv) {
    QString folderArg;
    QString clusterDir;
    int items = 1000000;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--folder") && hasValue) {
            folderArg = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(arg, "--items") && hasValue) {
            items = std::max(10000, std::atoi(argv[++i]));
        } else if (!std::strcmp(arg, "--cluster-dir") && hasValue) {
            clusterDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "bench_views: unknown argument %s\n\n%s", arg, usage);
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = folderArg.isEmpty() ? temporary.path() : folderArg;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_views: cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    AppPaths::setBaseDir(folder);
    SilentMessages messages;
    Messages::install(&messages);
    FixedFile fileDialog;
    FileDialogs::install(&fileDialog);

    const QString path = QDir(folder).filePath(QStringLiteral("bench-views.sl3"));
    QFile::remove(path);
    std::vector<Row> rows;
    int status = 0;
    try {
        BenchCluster cluster(clusterDir);
        Workstation workstation;
        TFMain& main = workstation.main();
        const Clock::time_point buildStart = Clock::now();
        const BenchDatabaseFacts facts =
            buildBenchDatabase(workstation.sqlBD(), path, BenchShape{items, items / 100});
        const double buildMs = msSince(buildStart);
        const Clock::time_point openStart = Clock::now();
        workstation.sqlBD().OpenBD(path);
        std::printf("%d-item database built in %.0f ms, opened and prepared in %.0f ms\n", items, buildMs,
                    msSince(openStart));
        const Clock::time_point copyStart = Clock::now();
        const QString server = cluster.createDatabase(QStringLiteral("views"));
        copyToServer(path, server);
        std::printf("the same rows put on the server, vacuumed and analysed in %.0f ms\n",
                    msSince(copyStart));
        std::fflush(stdout);
        main.user.GlobalUserId = QStringLiteral("1");
        main.user.GlobalMask = UserRights::AllRights;

        const QDate day = facts.firstDay.addDays(facts.firstDay.daysTo(facts.lastDay) / 2);
        // Fifty packing days of the benchmark's 2,000 items a day: about a hundred thousand rows.
        const QDate monthEnd = day.addDays(49);

        const std::vector<Measure> onFile =
            measureJournal(workstation.sqlBD(), day, monthEnd, fileDialog,
                           QDir(folder).filePath(QStringLiteral("journal.csv")));
        std::vector<Measure> onServer;
        {
            TTSqlBD serverBd;
            serverBd.OpenServer(server);
            onServer = measureJournal(serverBd, day, monthEnd, fileDialog,
                                      QDir(folder).filePath(QStringLiteral("journal-server.csv")));
        }
        for (size_t i = 0; i < onFile.size(); ++i) {
            const Measure& f = onFile[i];
            const Measure& s = onServer.at(i);
            rows.push_back(
                {f.name, f.ms, s.ms,
                 s.note == f.note ? f.note : QStringLiteral("%1; server: %2").arg(f.note, s.note)});
        }

        TFrameBoxesList boxes(main);
        showPage(boxes);
        Ui::TFrameBoxesList& bui = *boxes.form();
        rows.push_back(
            {QStringLiteral("container list, thirty days"),
             refreshMedian(bui, *bui.sBitBtnUpdate, *bui.GridBox->viewport(), day, day.addDays(29)),
             std::nullopt, QStringLiteral("%1 rows").arg(boxes.gridModel().rowCount())});
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_views: %s\n", qPrintable(e.text()));
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_views: %s\n", e.what());
        status = 1;
    }

    std::printf("| %-30s | %11s | %11s | %11s | %11s | %s |\n", "from the button", "file wall", "file cpu",
                "server wall", "server cpu", "");
    std::printf("|%s|-------------|-------------|-------------|-------------|%s|\n",
                "--------------------------------", "------");
    for (const Row& row : rows)
        std::printf("| %-30s | %11.1f | %11.1f | %11s | %11s | %s |\n", qPrintable(row.name), row.file.wall,
                    row.file.cpu, qPrintable(cell(row.server, &Timing::wall)),
                    qPrintable(cell(row.server, &Timing::cpu)), qPrintable(row.note));
    Messages::install(nullptr);
    FileDialogs::install(nullptr);
    QFile::remove(path);
    AppPaths::setBaseDir(QString());
    return status;
}

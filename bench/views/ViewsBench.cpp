// Times the container and journal views on a database of a million packed items, in a file and the same
// rows on a database server, from the press of a button to the painted grid, each beside a plain program
// running the same statement; also the month's CSV export with its progress bar, and the longest
// stretch the window could not repaint. Prints two tables; `bench_views --help` says more.
#include "BenchArguments.h"
#include "BenchCluster.h"
#include "BenchDatabase.h"
#include "BenchServerCopy.h"
#include "PlainViews.h"

#include "data/ContainerData.h"
#include "data/DateSerial.h"
#include "data/DbError.h"
#include "data/OperationsData.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "shell/MainWindowPageHosts.h"
#include "shell/TFMain.h"
#include "shell/Workstation.h"
#include "station/AppPaths.h"
#include "ui_TFrameBoxesList.h"
#include "ui_TFrameJurnal.h"
#include "views/GridCsv.h"
#include "views/JournalModel.h"
#include "views/StringGridModel.h"
#include "views/TFrameBoxesList.h"
#include "views/TFrameJurnal.h"
#include "views/ViewPeriod.h"
#include "widgets/FileDialogs.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const char* const usage =
    R"(usage: bench_views [--folder DIR] [--items N] [--runs R] [--file-only] [--cluster-dir DIR]

Times the views as the operator uses them, offscreen, on a database of N packed items (default
1000000) in containers of 100, 2,000 a day: from the press of "Обновить" to the painted grid for
the journal of one day and of fifty days (about 100,000 rows: the first rows, then the rest while
the window runs its event loop, with the longest step the window could not answer: the press's own,
or the longest gap between two ticks of a 1 ms timer; beside it the most processor time the window's
thread spent in one such step, which leaves out waiting for a core on a busy machine), scrolling through it, its CSV export with the progress bar, and the container list
of thirty days. Each is run R times (default 5); the table gives the median and the 99th percentile
(the slowest run when there are fewer than 100) of the wall time in ms, and the median of the
processor time (of all the program's threads, the journal's reader included, so it can exceed the
wall time). The memory of the fifty days' rows is the growth of the process's peak resident memory
while they load, a row (the median of the runs), beside the rows' own count of their bytes.

The journal is timed twice, side by side: on the database file, and on the same rows in a database
on a PostgreSQL server started for the run (scripts/pg-cluster --durable) in a new folder inside
the cluster's DIR (default /tmp, on disk; /dev/shm leaves the disk out), reached over its Unix
socket. The rows go onto the server by COPY, then the server database is vacuumed and analysed, as
one that has run for a while is; that is not timed in the table. --file-only leaves the server out.

A second table sets each view beside a plain program on the engine's C interface (sqlite3, libpq)
that runs the same statement, keeps every row's values and formats the cells the view formats: one
screen of the journal (its grid makes a cell's text only when it paints it) and every cell of the
container list. The plain program paints nothing and reads the period with one statement.

The database file goes to a new temporary folder, removed at the end, or into DIR, where it is left
and used again by the next run with the same N. It is built without the workstation's indexes and
then opened as the workstation opens a file, which adds them (timed).
)";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    // Steady clock, so a change of the system time can't bend a measured span.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's processor time: on a machine shared with other work the wall clock also counts the
// time the process waited for a core.
double cpuMs() {
    // std::clock counts in CLOCKS_PER_SEC ticks; this turns them into milliseconds.
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timed(const std::function<void()>& work) {
    // Wall and processor time are read around the same call, so each Timing covers the same work.
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMs();
    work();
    return {msSince(start), cpuMs() - cpuStart};
}

// Takes a copy so sorting leaves the caller's order alone; an even count averages the two middle
// values, so {4, 1, 3, 2} gives 2.5, and no values give 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The nearest-rank 99th percentile: the slowest of fewer than a hundred.
double p99(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 5 runs ceil(4.95) is 5, the slowest; with 200 it is 198, the third
    // slowest.
    const size_t rank = size_t(std::ceil(0.99 * double(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(Timing t) {
        // Wall and processor times are pushed together, so index i of both vectors is the same
        // run.
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
};

// Resident memory from /proc/self/status, in bytes: "VmRSS" now, "VmHWM" its peak.
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Lines read like "VmRSS:   123456 kB"; the name with its colon is matched at the start and
    // the first number after it is taken as kibibytes. An unreadable file or a missing field gives
    // 0.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Gives the freed heap back to the system and starts the peak afresh, so the next load's peak growth is
// its own and not hidden in room an earlier run left behind.
qint64 residentFromHere() {
    // Returns freed heap pages to the system so the baseline resident size is not inflated by
    // earlier runs.
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the VmHWM peak to the current resident size; if the file
    // can't be opened the old peak stays.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    // The resident size right after the reset is the baseline the caller subtracts from the later
    // peak.
    return statusBytes("VmRSS");
}

// The processor time of the calling thread alone.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds to milliseconds plus nanoseconds to milliseconds.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The longest the window could not answer: the longest gap between two ticks of a 1 ms timer (the tick's
// own millisecond included), and the most processor time the window's thread spent in one gap, which
// leaves out the time it waited for a core on a busy machine.
struct Gaps {
    double wall = 0;
    double cpu = 0;
};

// Runs the event loop while busy() holds.
Gaps longestGapWhile(const std::function<bool()>& busy) {
    Gaps longest;
    // If the work is already done, no loop runs and both gaps stay 0.
    if (!busy())
        return longest;
    QEventLoop loop;
    QTimer probe;
    // A precise timer keeps ticks close to 1 ms apart, so a long gap reflects a blocked thread
    // rather than a coarse timer.
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    Clock::time_point last = Clock::now();
    double lastCpu = threadCpuMs();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Each gap is measured from the end of the previous tick's handler; a slot that held the
        // thread for 40 ms shows as a gap of about 41 ms.
        longest.wall = std::max(longest.wall, msSince(last));
        longest.cpu = std::max(longest.cpu, threadCpuMs() - lastCpu);
        last = Clock::now();
        lastCpu = threadCpuMs();
        // Checked after measuring, so the tick that finds the work done still records its gap.
        if (!busy())
            loop.quit();
    });
    probe.start();
    loop.exec();
    return longest;
}

// Messages that answer nothing and show nothing, and a save dialog that names one file.
class SilentMessages : public Messages {
public:
    // Errors go to stderr so a failing view still shows in the output.
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void warning(const QString&) override {}
    void information(const QString&) override {}
    void attention(const QString&) override {}
    // Every question is answered no, so nothing waits for a reply.
    bool question(const QString&) override { return false; }
    void beep() override {}
    // Dialogs are never shown and report 0.
    int execDialog(QDialog&) override { return 0; }
};

class FixedFile : public FileDialogs {
public:
    // Set by the caller before a save; empty until then.
    QString name;
    QString openFileName(QWidget*, const QString&) override { return name; }
    QString saveFileName(QWidget*, const QString&, bool) override { return name; }
};

// Presses the button and paints the grid at once, as the window would on its next frame.
Timing pressAndPaint(QAbstractButton& button, QWidget& grid) {
    return timed([&] {
        // repaint paints at once, unlike update, so the painting falls inside the timed span.
        button.click();
        grid.repaint();
    });
}

template <typename Page> void showPage(Page& page) {
    // A fixed size keeps the number of visible rows the same on every page, which the plain
    // program's row count relies on.
    page.resize(1200, 700);
    page.OnCreated();
    page.show();
    // Lets the pending show and layout events run before anything is timed.
    QApplication::processEvents();
}

// Presses a page's refresh button on one period, runs times.
template <typename Form>
Samples refreshSamples(Form& ui, QAbstractButton& button, QWidget& grid, QDate from, QDate to, int runs) {
    Samples samples;
    for (int i = 0; i < runs; ++i) {
        // Dates are set outside the timed press.
        ui.eDateFrom->setDate(from);
        ui.eDateTo->setDate(to);
        samples.add(pressAndPaint(button, grid));
    }
    return samples;
}

struct Measure {
    QString name;
    Samples ms;
    QString note;
};

struct Period {
    QDate day;      // the one day's journal, and the first of the fifty
    QDate monthEnd; // the last of the fifty
};

// The journal page on one database, pressed as the operator does: one day, then fifty days shown whole,
// scrolled through and exported; each runs times.
std::vector<Measure> measureJournal(TTSqlBD& bd, Period period, FixedFile& fileDialog, const QString& csvPath,
                                    int runs) {
    std::vector<Measure> rows;
    TFrameJurnal journal(bd);
    showPage(journal);
    Ui::TFrameJurnal& jui = *journal.form();
    QWidget& grid = *jui.StringGrid1->viewport();
    // The note gives the row count left by the last run.
    rows.push_back({QStringLiteral("journal, one day"),
                    refreshSamples(jui, *jui.sBitBtn2, grid, period.day, period.day, runs),
                    QStringLiteral("%1 rows").arg(journal.gridModel().rowCount())});

    Samples first, rest, whole, scroll, exported;
    std::vector<double> longestSteps, longestStepsCpu, bytesPerRow;
    for (int run = 0; run < runs; ++run) {
        journal.OnCreated();
        jui.eDateFrom->setDate(period.day);
        jui.eDateTo->setDate(period.monthEnd);
        // The baseline is taken before the press so the peak growth covers both the first rows and
        // the rest.
        const qint64 residentBefore = residentFromHere();
        const Timing pressed = pressAndPaint(*jui.sBitBtn2, grid);
        first.add(pressed);
        // The rest of the period comes in while the window runs its event loop; the longest step, the
        // press's own included, is the longest the window could not answer.
        Gaps gaps;
        const Timing loaded = timed([&] {
            // Runs the event loop until loading() turns false, then paints the full grid inside
            // the timed span.
            gaps = longestGapWhile([&] { return journal.loading(); });
            grid.repaint();
        });
        // If the press itself blocked longer than any later gap, it counts as the longest step.
        const double longestStep = std::max(pressed.wall, gaps.wall);
        longestStepsCpu.push_back(std::max(pressed.cpu, gaps.cpu));
        rest.add(loaded);
        // The whole is the sum of the press and the loading spans.
        whole.add({pressed.wall + loaded.wall, pressed.cpu + loaded.cpu});
        longestSteps.push_back(longestStep);
        // Peak growth divided by the rows shown; max with 1 keeps an empty result from dividing by
        // zero.
        bytesPerRow.push_back(double(statusBytes("VmHWM") - residentBefore) /
                              std::max(1, journal.gridModel().rowCount()));

        QScrollBar& bar = *jui.StringGrid1->verticalScrollBar();
        scroll.add(timed([&] {
            // Twenty-one positions from top to bottom, each at step/20 of the maximum and painted
            // at once: 0, 5%, and so on up to 100%.
            for (int step = 0; step <= 20; ++step) {
                bar.setValue(bar.maximum() * step / 20);
                grid.repaint();
            }
        }));
    }
    // Row count of the last run, which the notes below use.
    const int shown = journal.gridModel().rowCount();
    rows.push_back(
        {QStringLiteral("journal, fifty days: first"), first, QStringLiteral("%1 rows").arg(shown)});
    rows.push_back({QStringLiteral("  all of it"), rest,
                    QStringLiteral("longest step %1 ms median, %2 p99 (its window-thread cpu %3, %4)")
                        .arg(median(longestSteps), 0, 'f', 0)
                        .arg(p99(longestSteps), 0, 'f', 0)
                        .arg(median(longestStepsCpu), 0, 'f', 0)
                        .arg(p99(longestStepsCpu), 0, 'f', 0)});
    rows.push_back({QStringLiteral("  from the button to all shown"), whole,
                    QStringLiteral("%1 bytes a row (peak resident), %2 (rows' own count)")
                        .arg(median(bytesPerRow), 0, 'f', 0)
                        .arg(journal.gridModel().rows().bytesUsed() / std::max(1, shown))});
    rows.push_back({QStringLiteral("  scroll through it, 21 pages"), scroll, QString()});

    // The export as the page runs it, timing the longest wait between two repaints of the window.
    fileDialog.name = csvPath;
    double longestPause = 0;
    Clock::time_point last = Clock::now();
    int moves = 0;
    const QMetaObject::Connection watch =
        QObject::connect(jui.sProgressBar1, &QProgressBar::valueChanged, [&] {
            longestPause = std::max(longestPause, msSince(last));
            last = Clock::now();
            ++moves;
        });
    for (int run = 0; run < runs; ++run) {
        // Reset before each click so the time between runs is not counted as a pause.
        last = Clock::now();
        exported.add(timed([&] { jui.sBitBtn1->click(); }));
    }
    // Disconnected before the locals the lambda captures go out of scope.
    QObject::disconnect(watch);
    rows.push_back({QStringLiteral("CSV export, fifty days"), exported,
                    QStringLiteral("%1 MB, bar moved %2 times a run, longest pause %3 ms")
                        .arg(QFileInfo(csvPath).size() / 1e6, 0, 'f', 1)
                        .arg(moves / runs)
                        .arg(longestPause, 0, 'f', 0)});
    return rows;
}

// The plain program's journal of one day and of the fifty days, runs times each.
std::pair<Samples, Samples> measurePlainJournal(PlainViews& plain, Period period, int shownRows, int runs) {
    // The view's own statement, so the plain program and the page run the same SQL.
    const std::string statement = OperationsData::journalStatement().toStdString();
    const auto serial = [](const QDateTime& moment) {
        return DateSerial::fromDateTime(moment);
    };
    Samples day, fifty;
    for (int run = 0; run < runs; ++run) {
        day.add(timed([&] {
            // One day: both bounds come from the same date, through ViewPeriod and DateSerial.
            plain.journal(statement, serial(ViewPeriod::from(period.day)), serial(ViewPeriod::to(period.day)),
                          shownRows);
        }));
    }
    // The fifty-day runs follow all the one-day runs.
    for (int run = 0; run < runs; ++run) {
        fifty.add(timed([&] {
            plain.journal(statement, serial(ViewPeriod::from(period.day)),
                          serial(ViewPeriod::to(period.monthEnd)), shownRows);
        }));
    }
    return {day, fifty};
}

// A file built by an earlier run into the same folder with the same number of items, and its dates.
struct KeptDatabase {
    QString factsPath;
    // The facts file holds three words: items, then the first and last day in ISO form. A missing
    // file, another word count, other items or a date that doesn't parse give nullopt, and the
    // caller rebuilds the database.
    std::optional<BenchDatabaseFacts> facts(int items) const {
        QFile file(factsPath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> words = file.readAll().simplified().split(' ');
        if (words.size() != 3 || words[0].toInt() != items)
            return std::nullopt;
        BenchDatabaseFacts kept;
        kept.firstDay = QDate::fromString(QString::fromLatin1(words[1]), Qt::ISODate);
        kept.lastDay = QDate::fromString(QString::fromLatin1(words[2]), Qt::ISODate);
        return kept.firstDay.isValid() && kept.lastDay.isValid() ? std::optional(kept) : std::nullopt;
    }
    void keep(int items, const BenchDatabaseFacts& facts) const {
        QFile file(factsPath);
        // A file that can't be opened is left unwritten, so the next run rebuilds.
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("%1 %2 %3\n")
                           .arg(items)
                           .arg(facts.firstDay.toString(Qt::ISODate), facts.lastDay.toString(Qt::ISODate))
                           .toLatin1());
    }
};

// One line of the table: the file's figures, and the server's where the server was measured too.
struct Row {
    QString name;
    Samples file;
    // Empty for rows measured on the file only.
    std::optional<Samples> server;
    QString note;
};

QString cells(const Samples& s) {
    // Median wall, 99th-percentile wall and median processor time, each 9 wide with one decimal.
    return QStringLiteral("%1 | %2 | %3")
        .arg(median(s.wall), 9, 'f', 1)
        .arg(p99(s.wall), 9, 'f', 1)
        .arg(median(s.cpu), 9, 'f', 1);
}

QString cells(const std::optional<Samples>& s) {
    // With no server figures, three blank 9-wide cells keep the table's columns aligned.
    return s ? cells(*s) : QStringLiteral("%1 | %1 | %1").arg(QString(), 9);
}

// One line of the side-by-side table: the view's median processor and wall time beside the plain
// program's.
void printBeside(const char* view, const char* engine, const Samples& ours, const Samples& plain) {
    const double oursCpu = median(ours.cpu), plainCpu = median(plain.cpu);
    const double oursWall = median(ours.wall), plainWall = median(plain.wall);
    // Ratios above 1 mean the view took longer; the divisor is at least 0.001 ms so a zero plain
    // median doesn't divide by zero.
    std::printf("| %-30s | %-6s | %9.1f | %9.1f | %9.1f | %9.1f | %9.2f | %9.2f |\n", view, engine, oursCpu,
                oursWall, plainCpu, plainWall, oursCpu / std::max(plainCpu, 0.001),
                oursWall / std::max(plainWall, 0.001));
}

const Samples& named(const std::vector<Measure>& measures, const QString& name) {
    // Names match exactly, leading spaces included.
    for (const Measure& m : measures) {
        if (m.name == name)
            return m.ms;
    }
    // Caught in main as a std::exception, ending the run with status 1.
    throw std::logic_error("no measure " + name.toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QString folderArg;
    QString clusterDir;
    int items = 1000000;
    int runs = 5;
    bool fileOnly = false;
    const auto exit = BenchArguments("bench_views", usage)
                          .text("--folder", folderArg)
                          .number("--items", items, 10000)
                          .number("--runs", runs, 1)
                          .flag("--file-only", fileOnly)
                          .text("--cluster-dir", clusterDir)
                          .parse(argc, argv);
    // When parsing yields a status, main returns it without running anything.
    if (exit)
        return *exit;
    const bool withServer = !fileOnly;
    // Set before QApplication is made, since the platform is chosen when it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Made even when --folder is given, then unused; it is removed when main returns.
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
    // Exports save to fileDialog.name, which measureJournal sets.
    FileDialogs::install(&fileDialog);

    const QString path = QDir(folder).filePath(QStringLiteral("bench-views.sl3"));
    // The facts sit beside the database file, named after it with ".facts" added.
    const KeptDatabase kept{path + QStringLiteral(".facts")};
    std::vector<Row> rows;
    int status = 0;
    try {
        // Declared inside try so the cluster is torn down before any handler runs.
        std::optional<BenchCluster> cluster;
        if (withServer)
            cluster.emplace(clusterDir);
        Workstation workstation;
        TFMain& main = workstation.main();
        // Reused only when the file exists and its facts match items; otherwise both files are
        // removed and rebuilt.
        std::optional<BenchDatabaseFacts> facts = QFile::exists(path) ? kept.facts(items) : std::nullopt;
        if (facts) {
            std::printf("%d-item database of an earlier run used again\n", items);
        } else {
            QFile::remove(path);
            QFile::remove(kept.factsPath);
            const Clock::time_point buildStart = Clock::now();
            facts = buildBenchDatabase(workstation.sqlBD(), path, BenchShape{items, items / 100});
            std::printf("%d-item database built in %.0f ms, ", items, msSince(buildStart));
        }
        const Clock::time_point openStart = Clock::now();
        workstation.sqlBD().OpenBD(path);
        // Facts are written only after a successful open, so a database that failed to open is not
        // reused.
        kept.keep(items, *facts);
        std::printf("opened and prepared in %.0f ms\n", msSince(openStart));
        QString server;
        if (cluster) {
            const Clock::time_point copyStart = Clock::now();
            server = cluster->createDatabase(QStringLiteral("views"));
            copyToServer(path, server);
            std::printf("the same rows put on the server, vacuumed and analysed in %.0f ms\n",
                        msSince(copyStart));
        }
        // Flushed so the setup lines appear before the long measurements when stdout is a pipe.
        std::fflush(stdout);
        main.user.GlobalUserId = QStringLiteral("1");
        main.user.GlobalMask = UserRights::AllRights;

        // Fifty packing days of the benchmark's 2,000 items a day: about a hundred thousand rows.
        const QDate day = facts->firstDay.addDays(facts->firstDay.daysTo(facts->lastDay) / 2);
        // day.addDays(49) makes fifty days, the first included.
        const Period period{day, day.addDays(49)};

        const std::vector<Measure> onFile =
            measureJournal(workstation.sqlBD(), period, fileDialog,
                           QDir(folder).filePath(QStringLiteral("journal.csv")), runs);
        std::vector<Measure> onServer;
        if (cluster) {
            // A second connection, to the server copy, alive only for its measurements.
            TTSqlBD serverBd;
            serverBd.OpenServer(server);
            onServer = measureJournal(serverBd, period, fileDialog,
                                      QDir(folder).filePath(QStringLiteral("journal-server.csv")), runs);
        }
        // Rows pair by index, relying on both measureJournal calls pushing the same measures in
        // the same order.
        for (size_t i = 0; i < onFile.size(); ++i) {
            const Measure& f = onFile[i];
            if (onServer.empty()) {
                rows.push_back({f.name, f.ms, std::nullopt, f.note});
                continue;
            }
            const Measure& s = onServer.at(i);
            // Identical notes are shown once; different ones show both.
            rows.push_back(
                {f.name, f.ms, s.ms,
                 s.note == f.note ? f.note : QStringLiteral("%1; server: %2").arg(f.note, s.note)});
        }

        TFrameBoxesList boxes(main.pageHosts());
        showPage(boxes);
        Ui::TFrameBoxesList& bui = *boxes.form();
        const QDate boxesEnd = day.addDays(29);
        rows.push_back(
            {QStringLiteral("container list, thirty days"),
             refreshSamples(bui, *bui.sBitBtnUpdate, *bui.GridBox->viewport(), day, boxesEnd, runs),
             std::nullopt, QStringLiteral("%1 rows").arg(boxes.gridModel().rowCount())});

        // The plain program formats the cells of the journal's first screen, as the grid paints them.
        TFrameJurnal sizing(workstation.sqlBD());
        showPage(sizing);
        const QTableView& journalGrid = *sizing.form()->StringGrid1;
        // Rows that fit the viewport, plus one for a partly shown row: 600 px at 30 px a row gives
        // 21.
        const int shownRows =
            journalGrid.viewport()->height() / journalGrid.verticalHeader()->defaultSectionSize() + 1;
        PlainViews plainFile = PlainViews::onFile(path.toStdString());
        const auto [plainDay, plainFifty] = measurePlainJournal(plainFile, period, shownRows, runs);
        Samples plainBoxes;
        const std::string boxesStatement = ContainerData::containerListStatement(false, false).toStdString();
        for (int run = 0; run < runs; ++run) {
            // The same bounds as the page's container list, from day to boxesEnd.
            plainBoxes.add(timed([&] {
                plainFile.containers(boxesStatement, DateSerial::fromDateTime(ViewPeriod::from(day)),
                                     DateSerial::fromDateTime(ViewPeriod::to(boxesEnd)));
            }));
        }
        std::optional<std::pair<Samples, Samples>> plainServer;
        // On the server the plain program covers the journal only; the container list stays on the
        // file.
        if (cluster) {
            PlainViews plain = PlainViews::onServer(server.toStdString());
            plainServer = measurePlainJournal(plain, period, shownRows, runs);
        }

        // The load average shows how busy the machine was while the timings were taken.
        std::printf("\n%d items, %d runs, load average %s\n", items, runs, qPrintable(QString::fromLatin1([] {
                        QFile load(QStringLiteral("/proc/loadavg"));
                        return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
                    }())));
        std::printf("| %-30s | %9s | %9s | %9s | %9s | %9s | %9s | %s |\n", "from the button", "file med",
                    "file p99", "file cpu", "srv med", "srv p99", "srv cpu", "");
        std::printf("|--------------------------------|-----------|-----------|-----------|-----------|------"
                    "-----|-----------|------|\n");
        for (const Row& row : rows)
            std::printf("| %-30s | %s | %s | %s |\n", qPrintable(row.name), qPrintable(cells(row.file)),
                        qPrintable(cells(row.server)), qPrintable(row.note));

        std::printf("\nbeside a plain program (medians; %d rows of the journal formatted)\n", shownRows);
        std::printf("| %-30s | %-6s | %9s | %9s | %9s | %9s | %9s | %9s |\n", "view", "engine", "ours cpu",
                    "ours wall", "plain cpu", "plainwall", "cpu ratio", "wall ratio");
        std::printf(
            "|--------------------------------|--------|-----------|-----------|-----------|-----------|--"
            "---------|-----------|\n");
        const QString wholeName = QStringLiteral("  from the button to all shown");
        printBeside("journal, one day", "file", named(onFile, QStringLiteral("journal, one day")), plainDay);
        if (plainServer)
            printBeside("journal, one day", "server", named(onServer, QStringLiteral("journal, one day")),
                        plainServer->first);
        printBeside("journal, fifty days", "file", named(onFile, wholeName), plainFifty);
        if (plainServer)
            printBeside("journal, fifty days", "server", named(onServer, wholeName), plainServer->second);
        // rows.back() is the container list, the last row pushed.
        printBeside("container list, thirty days", "file", rows.back().file, plainBoxes);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_views: %s\n", qPrintable(e.text()));
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_views: %s\n", e.what());
        status = 1;
    }
    // Handlers are uninstalled so no pointer to these locals outlives them.
    Messages::install(nullptr);
    FileDialogs::install(nullptr);
    AppPaths::setBaseDir(QString());
    return status;
}

// Times the production overview on a database of a million packed items, in a file and the same rows on a
// database server: from "Обновить" to the charts drawn, for a day and for fifty days, with the longest the
// window could not answer meanwhile; beside it the plain aggregate statement in the sqlite3 and psql
// shells. Prints one table; `bench_overview --help` says more.
#include "BenchArguments.h"
#include "BenchCluster.h"
#include "BenchDatabase.h"
#include "BenchServerCopy.h"

#include "data/DateSerial.h"
#include "data/DbError.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "shell/Workstation.h"
#include "station/AppPaths.h"
#include "ui_TFrameOverview.h"
#include "views/TFrameOverview.h"
#include "views/ViewPeriod.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

const char* const usage = R"(usage: bench_overview [--folder DIR] [--items N] [--cluster-dir DIR]

Times the "Сводка" page offscreen on a database of N packed items (default 1000000), 2,000 a day
by 20 operators over 500 goods: from "Обновить" to every chart drawn, for one day and for fifty
days (about 100,000 items), the median of five, wall and processor time in ms (all threads), and
the longest the window's event loop waited meanwhile (what an operator would feel). The same on
the same rows in a database on a PostgreSQL server started for the run (scripts/pg-cluster
--durable) inside DIR (default /tmp), over its Unix socket; the rows go there by COPY (not timed).

Beside them, the plain aggregate statement of the page (the items summed per step, operator and
good) as the sqlite3 shell and psql time it (".timer on", "\timing"), median of five.

The database file goes to a new temporary folder, removed at the end, or into DIR (left there).
)";

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run cannot bend the result; the
// value is fractional milliseconds.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// std::clock counts processor time of the whole process, all threads together. Two threads busy
// through 100 ms of wall time add about 200 ms here.
double cpuMs() {
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

// One refresh: wall time, processor time, and the longest single turn of the event loop while the
// sums were computed.
struct Sample {
    double wall = 0;
    double cpu = 0;
    double longestWait = 0;
};

// Only errors reach stderr. Questions are answered no and dialogs return 0 at once, so nothing in
// the offscreen run waits for a person.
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

// Sorts by wall time alone and takes the middle sample, so cpu and longestWait belong to that same
// run rather than being medians of their own. With five samples this is index 2. The vector must
// not be empty.
Sample medianOf(std::vector<Sample> samples) {
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.wall < b.wall; });
    return samples[samples.size() / 2];
}

// "Обновить" pressed, the sums awaited as the window does (its event loop turning), the page painted.
Sample refreshOnce(TFrameOverview& page, QDate from, QDate to) {
    // The dates are set before the clock starts, so editing the date fields is not timed.
    page.form()->eDateFrom->setDate(from);
    page.form()->eDateTo->setDate(to);
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMs();
    double longest = 0;
    page.refresh();
    // Waits as the window's own loop does, for the page's poll timer or any other event: a loop that
    // spun here would take a core from the computation it times.
    while (page.computing()) {
        // Each call blocks until at least one event arrives and then handles what is pending, so
        // one step's time covers both the wait and the handling.
        const Clock::time_point step = Clock::now();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, msSince(step));
    }
    // Layout requests posted by the new data are delivered first, and repaint paints at once
    // instead of scheduling it, so the charts' painting falls inside the timed span.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    page.repaint();
    return {msSince(start), cpuMs() - cpuStart, longest};
}

Sample pageMedian(TFrameOverview& page, QDate from, QDate to) {
    refreshOnce(page, from, to); // the first press prepares the statements on the page's connection
    std::vector<Sample> samples;
    // Only these five refreshes count; the median is taken by wall time.
    for (int i = 0; i < 5; ++i)
        samples.push_back(refreshOnce(page, from, to));
    return medianOf(samples);
}

// The page's main statement as a person would type it: values written in, its groups counted and summed
// so the shell prints one line. Every sum is used, as a server leaves out the ones a query never reads.
QString plainStatement(bool server, QDate from, QDate to) {
    // first, midnight of the first day, numbers the steps. low and high are the period's own
    // bounds as ViewPeriod gives them.
    const QString first = NumberText::generalForm(DateSerial::fromDateTime(QDateTime(from, QTime(0, 0))));
    const QString low = NumberText::generalForm(DateSerial::fromDateTime(ViewPeriod::from(from)));
    const QString high = NumberText::generalForm(DateSerial::fromDateTime(ViewPeriod::to(to)));
    // A single day is split into 24 steps; a longer period has one step per day.
    const QString perDay = from == to ? QStringLiteral("24") : QStringLiteral("1");
    // PostgreSQL's cast to bigint rounds, so floor is taken first. For non-negative differences
    // this gives the same whole step as SQLite's truncating cast: 12.7 becomes 12 in both.
    const QString step = server ? QStringLiteral("CAST(floor((fUserRealTime - %1) * %2) AS bigint)")
                                : QStringLiteral("CAST((fUserRealTime - %1) * %2 AS INTEGER)");
    // QString::arg with several values replaces all of them in one pass, so text inside a
    // substituted value is never taken as a further placeholder. The inner arg fills first and
    // perDay into step; the outer one fills step, low and high.
    return QStringLiteral(
               "SELECT count(*), sum(n), sum(q), sum(g), sum(c) FROM (SELECT %1 AS s, fOperatorID, fGoodId, "
               "COUNT(*) AS n, SUM(fQtty) AS q, SUM(fQtty + fTara) AS g, SUM(round(fQtty * fPriceOut, 2)) AS "
               "c FROM tblOperations WHERE fOperType = 8 AND fUserRealTime >= %2 AND fUserRealTime <= %3 "
               "GROUP BY 1, 2, 3) t;")
        .arg(step.arg(first, perDay), low, high);
}

// The statement's own time as the shell reports it, median of five; none when the shell failed.
std::optional<double> shellMedian(const QString& program, const QStringList& arguments, const QString& input,
                                  const QRegularExpression& timeLine, double toMs) {
    // Each run starts a new shell process. Only the time the shell prints is kept, so starting the
    // process and opening the database are not counted.
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QProcess shell;
        shell.start(program, arguments);
        // The statement goes in on stdin. Closing the channel gives the shell end of input, so it
        // exits after running it.
        shell.write(input.toUtf8());
        shell.closeWriteChannel();
        // Gives the shell up to two minutes. A timeout or a nonzero exit drops the whole shell's
        // result.
        if (!shell.waitForFinished(120000) || shell.exitCode() != 0) {
            std::fprintf(stderr, "bench_overview: %s failed: %s\n", qPrintable(program),
                         shell.readAllStandardError().constData());
            return std::nullopt;
        }
        // Takes the first timing line in the output. toMs turns the captured number into
        // milliseconds: 1000 for sqlite3's seconds, 1 for psql's milliseconds.
        const QRegularExpressionMatch found =
            timeLine.match(QString::fromUtf8(shell.readAllStandardOutput()));
        if (!found.hasMatch())
            return std::nullopt;
        times.push_back(found.captured(1).toDouble() * toMs);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The file path as the sole argument opens that database. ".timer on" makes the shell print a "Run
// Time: real" line after the statement.
std::optional<double> sqliteShell(const QString& path, QDate from, QDate to) {
    return shellMedian(QStringLiteral(SQLITE3_SHELL), {path},
                       QStringLiteral(".timer on\n") + plainStatement(false, from, to) + u'\n',
                       QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")), 1000);
}

// -X skips the user's startup file and -q quiets the banner. The connection string is the last
// argument.
std::optional<double> psqlShell(const QString& connection, QDate from, QDate to) {
    return shellMedian(QStringLiteral(PSQL_SHELL), {QStringLiteral("-X"), QStringLiteral("-q"), connection},
                       QStringLiteral("\\timing on\n") + plainStatement(true, from, to) + u'\n',
                       QRegularExpression(QStringLiteral("Time: ([0-9.]+) ms")), 1);
}

// One line of the table. sqlite and psql are empty when their shell failed, and msText prints them
// as "-".
struct Row {
    QString name;
    Sample file;
    Sample server;
    std::optional<double> sqlite;
    std::optional<double> psql;
    QString note;
};

QString msText(const std::optional<double>& ms) {
    return ms ? QString::number(*ms, 'f', 1) : QStringLiteral("-");
}

} // namespace

int main(int argc, char** argv) {
    QString folderArg;
    QString clusterDir;
    int items = 1000000;
    // exit holds a value when parsing decides the program should stop now, and main returns that
    // value.
    const auto exit = BenchArguments("bench_overview", usage)
                          .text("--folder", folderArg)
                          .number("--items", items, 10000)
                          .text("--cluster-dir", clusterDir)
                          .parse(argc, argv);
    if (exit)
        return *exit;
    // Set unconditionally, so the pages can be shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The temporary folder is always made but used only without --folder; it is removed when main
    // returns.
    QTemporaryDir temporary;
    const QString folder = folderArg.isEmpty() ? temporary.path() : folderArg;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_overview: cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    AppPaths::setBaseDir(folder);
    SilentMessages messages;
    // Uninstalled again before main ends, so no pointer to this local object is left behind.
    Messages::install(&messages);
    const QString path = QDir(folder).filePath(QStringLiteral("bench-overview.sl3"));
    // Any database left from an earlier run in DIR is removed, so it is built fresh.
    QFile::remove(path);
    std::vector<Row> rows;
    int status = 0;
    // A database or other error ends the measuring, but the rows already collected are still
    // printed below.
    try {
        BenchCluster cluster(clusterDir);
        Workstation workstation;
        const Clock::time_point buildStart = Clock::now();
        const BenchDatabaseFacts facts =
            buildBenchDatabase(workstation.sqlBD(), path, BenchShape{items, items / 100});
        workstation.sqlBD().OpenBD(path);
        std::printf("%d-item database built and prepared in %.0f ms\n", items, msSince(buildStart));
        const Clock::time_point copyStart = Clock::now();
        const QString server = cluster.createDatabase(QStringLiteral("overview"));
        copyToServer(path, server);
        std::printf("the same rows put on the server in %.0f ms\n", msSince(copyStart));
        std::fflush(stdout);

        // The middle of the built data's days: first and last days 500 days apart give the first
        // day plus 250. The longer period runs from that day through 49 days after it, inclusive.
        const QDate day = facts.firstDay.addDays(facts.firstDay.daysTo(facts.lastDay) / 2);
        const QDate fiftyDaysEnd = day.addDays(49);
        TFrameOverview onFile(workstation.sqlBD());
        TTSqlBD serverBd;
        serverBd.OpenServer(server);
        TFrameOverview onServer(serverBd);
        for (TFrameOverview* page : {&onFile, &onServer}) {
            // Both pages are shown at the same size, so each refresh really lays out and paints
            // the charts.
            page->resize(800, 560);
            page->show();
        }
        const struct {
            const char* name;
            QDate last;
        } periods[] = {{"one day", day}, {"fifty days", fiftyDaysEnd}};
        for (const auto& period : periods) {
            Row row;
            row.name = QString::fromLatin1(period.name);
            row.file = pageMedian(onFile, day, period.last);
            // Read before the server page refreshes, so the note sets the file page's item count
            // beside the server page's own text.
            const qint64 itemsShown = onFile.form()->ValueItems->text().toLongLong();
            row.server = pageMedian(onServer, day, period.last);
            row.sqlite = sqliteShell(path, day, period.last);
            row.psql = psqlShell(server, day, period.last);
            row.note = QStringLiteral("%1 items; server shows %2")
                           .arg(itemsShown)
                           .arg(onServer.form()->ValueItems->text());
            rows.push_back(row);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_overview: %s\n", qPrintable(e.text()));
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_overview: %s\n", e.what());
        status = 1;
    }

    std::printf("| %-10s | %9s | %8s | %9s | %11s | %10s | %11s | %10s | %6s | %s |\n", "period", "file wall",
                "file cpu", "file wait", "server wall", "server cpu", "server wait", "sqlite3", "psql", "");
    std::printf("|------------|-----------|----------|-----------|-------------|------------|-------------|--"
                "----------|"
                "------|------|\n");
    for (const Row& row : rows)
        std::printf("| %-10s | %9.1f | %8.1f | %9.1f | %11.1f | %10.1f | %11.1f | %10s | %6s | %s |\n",
                    qPrintable(row.name), row.file.wall, row.file.cpu, row.file.longestWait, row.server.wall,
                    row.server.cpu, row.server.longestWait, qPrintable(msText(row.sqlite)),
                    qPrintable(msText(row.psql)), qPrintable(row.note));
    Messages::install(nullptr);
    // The database file is removed only when it went into the temporary folder; a file in a named
    // --folder stays there.
    if (folderArg.isEmpty())
        QFile::remove(path);
    AppPaths::setBaseDir(QString());
    return status;
}

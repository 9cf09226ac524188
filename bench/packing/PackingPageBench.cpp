// One create-and-print on the packing page as the operator's button press runs it, from the press to the
// label written. Prints one table; `bench_packing --help` says more.
#include "BenchArguments.h"
#include "BenchDatabase.h"

#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "packing/TFrameFasovkaGood.h"
#include "shell/TFMain.h"
#include "shell/Workstation.h"
#include "station/AppPaths.h"
#include "ui_TFrameFasovkaGood.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The defaults this text states (1000000 items of history, 200 presses, a million items in 10,000
// containers) are the values set in main and in the BenchShape below, so a change to one should be
// made in both places.
const char* const usage = R"(usage: bench_packing [--folder DIR] [--history N] [--presses N] [--containers]

Times the packing page's "Создать и печать" (sBitBtn1) as the operator's press runs it: the weight
taken, the item with its running numbers and numbered barcode stored in one transaction, the totals
shown, and the item label rendered from the shipped template "good-format-60x40.fr3" and written as
a PDF (the settings name a PDF folder, so no printer is needed). The page runs offscreen.

By default in the mode without containers (the workstation's default), for a good with N items
outside containers already (default 1000000, bulk-inserted, then prepared as the workstation does
when it opens a file). With --containers, in the mode with containers, into the open container of a
database of a million packed items in 10,000 containers.

Prints median, 90th and 99th percentile and the slowest of the presses (default 200) in ms, and how
many label PDFs were written (one per press). The database and the labels go to a new temporary
folder, removed at the end, or into DIR (left there); the shipped templates are copied to DIR/Formats.
On a disk each press's commit flushes it; on tmpfs (/dev/shm) what remains is the program's own work.
)";

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> samples, double share) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0
                           : samples[std::min(samples.size() - 1, size_t(double(samples.size()) * share))];
}

// Writes the settings.ini the workstation reads from the bench folder. It throws
// std::runtime_error when the file cannot be opened for writing.
void writeSettings(const QString& folder, const QString& dbPath, const QString& pdfFolder, bool containers) {
    QFile settings(QDir(folder).filePath(QStringLiteral("settings.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write settings.ini");
    // workWithoutConteyner is the inverse of --containers: "1" selects the mode without
    // containers. PdfFolder sends labels to files in pdfFolder, where the end of main counts one
    // PDF per press.
    settings.write("[DB]\nPathToDB=" + dbPath.toUtf8() +
                   "\n[GLOBAL]\nworkWithoutConteyner=" + (containers ? "0" : "1") +
                   "\nComboBoxIsGross=0\nPrintCount=1\n[PRINT]\nPdfFolder=" + pdfFolder.toUtf8() + "\n");
}

// Nothing may wait for an operator here: every message is printed and answered "no".
class PrintedMessages : public Messages {
public:
    void error(const QString& text) override { print("error", text); }
    void warning(const QString& text) override { print("warning", text); }
    void information(const QString& text) override { print("information", text); }
    void attention(const QString& text) override { print("attention", text); }
    // Answering "no" means no confirmation can lead the press down a path that waits or differs
    // from an operator's plain press. The text still goes to stderr.
    bool question(const QString& text) override {
        print("question", text);
        return false;
    }
    void beep() override {}
    // 0 is QDialog::Rejected, so any dialog the press opens is closed as if cancelled, without
    // showing it.
    int execDialog(QDialog&) override {
        print("dialog", QString());
        return 0;
    }

private:
    // Messages go to stderr, so stdout carries only the summary line, the status bar and the
    // table.
    static void print(const char* kind, const QString& text) {
        std::fprintf(stderr, "bench_packing: %s %s\n", kind, qPrintable(text));
    }
};

} // namespace

// The steps must run in this order. The platform is chosen before QApplication. The folder,
// templates, database and settings exist before the Workstation is built. The user and the good
// are set before the presses are timed.
int main(int argc, char** argv) {
    QString folderArg;
    long long history = 1000000;
    int presses = 200;
    bool containers = false;
    const auto exit = BenchArguments("bench_packing", usage)
                          .text("--folder", folderArg)
                          .number("--history", history, 1)
                          .number("--presses", presses, 1)
                          .flag("--containers", containers)
                          .parse(argc, argv);
    // A value here means parsing ended the program, for --help or a bad argument, and carries its
    // exit status.
    if (exit)
        return *exit;
    // Qt picks the platform plugin when QApplication is constructed, so this must come first for
    // the page to run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The temporary folder is removed when main returns. It is created even when --folder is
    // given, but then nothing is put in it.
    QTemporaryDir temporary;
    const QString folder = folderArg.isEmpty() ? temporary.path() : folderArg;
    const QString pdfFolder = QDir(folder).filePath(QStringLiteral("labels"));
    if (!QDir().mkpath(pdfFolder)) {
        std::fprintf(stderr, "bench_packing: cannot set up the folder %s\n", qPrintable(folder));
        return 1;
    }
    // A reused DIR may hold labels from an earlier run. Deleting them makes the final count
    // reflect only this run's presses.
    for (const QFileInfo& old : QDir(pdfFolder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        QFile::remove(old.filePath());
    // formatsDir below is taken from this base, so the templates land in DIR/Formats.
    AppPaths::setBaseDir(folder);
    // The shipped label templates beside the program, under their own names and those the bench
    // database gives its goods and container types, so every press writes its label.
    QDir().mkpath(AppPaths::formatsDir());
    // QUORVEL_FORMATS_DIR is a build-time definition naming where the shipped templates lie.
    const QDir shipped(QStringLiteral(QUORVEL_FORMATS_DIR));
    for (const auto& [from, to] :
         {std::pair{"good-format-60x40.fr3", "good.fr3"}, std::pair{"box-format-60x40.fr3", "box.fr3"},
          std::pair{"good-format-60x40.fr3", "good-format-60x40.fr3"},
          std::pair{"box-format-60x40.fr3", "box-format-60x40.fr3"}}) {
        const QString target = QDir(AppPaths::formatsDir()).filePath(QLatin1String(to));
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        // Otherwise a stale template from an earlier run would stay.
        QFile::remove(target);
        QFile::copy(shipped.filePath(QLatin1String(from)), target);
    }
    const QString dbPath = QDir(folder).filePath(QStringLiteral("bench-packing.sl3"));
    // The builders start from a missing file, so a database left in DIR by an earlier run is
    // deleted.
    QFile::remove(dbPath);
    const Clock::time_point buildStart = Clock::now();
    qint64 openContainer = 0;
    qint64 goodId = 0;
    {
        TTSqlBD bd;
        if (containers) {
            // In each mode only one of openContainer and goodId is filled; the other stays 0.
            openContainer = buildBenchDatabase(bd, dbPath, BenchShape{1000000, 10000}).openContainer;
        } else {
            goodId = buildGoodHistory(bd, dbPath, history).id;
        }
    }
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();
    // Written after the build and before the Workstation exists, so the workstation sees the mode
    // and the PDF folder from its start.
    writeSettings(folder, dbPath, pdfFolder, containers);

    PrintedMessages messages;
    // Installed before the Workstation is built, so messages raised while it opens are printed
    // too. It is uninstalled near the end, before messages is destroyed.
    Messages::install(&messages);
    Workstation workstation;
    TFMain& main = workstation.main();
    // The bench database has many operators, so nobody signs in by himself: Admin is signed in here.
    const Clock::time_point openStart = Clock::now();
    workstation.sqlBD().OpenBD(dbPath);
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - openStart).count();
    main.user.GlobalUserId = QStringLiteral("1");
    main.user.GlobalUserLogin = QStringLiteral("Admin");
    // In the mode without containers this is 0.
    main.packing.ConteinerID = openContainer;
    main.openFirstPage();
    // currentPage is only checked, not trusted. A null result means the first page is not the
    // packing page.
    auto* page = dynamic_cast<TFrameFasovkaGood*>(main.currentPage());
    if (!page) {
        std::fprintf(stderr, "bench_packing: the packing page did not open\n");
        return 1;
    }
    if (!containers) {
        // The good with the long history, chosen as the operator would: its number typed on the list.
        page->RefreshGoodList(goodId);
    }
    // Stops the run before timing if the page has no good. It also stops it, in container mode, if
    // the container is not open, or, in the other mode, if the selected good is not the one with
    // the long history.
    if (main.packing.sGoodId.isEmpty() || (containers && !main.packing.ConteinerOpened) ||
        (!containers && main.packing.sGoodId != QString::number(goodId))) {
        std::fprintf(stderr, "bench_packing: the packing page has not got its good or container\n");
        return 1;
    }

    std::vector<double> samples;
    for (int i = 0; i < presses; ++i) {
        // The weight is set anew before every press: 300 on the first press and 499 on the 200th.
        main.scale.VesNow = 300 + i;
        main.scale.VesIsNull = true;
        const Clock::time_point start = Clock::now();
        // click() runs the button's handler synchronously, so the measured time spans the whole
        // press, the written PDF included.
        page->form()->sBitBtn1->click();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // A separate connection does the count after the presses. It counts every row of
    // tblOperations, so the built history is in the printed total as well as this run's items.
    SqliteDatabase raw;
    raw.open(dbPath);
    const QString rows = raw.query(QStringLiteral("SELECT COUNT(*) FROM tblOperations")).value(0, 0);
    const qsizetype labels = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();

    std::printf("\n%s: %s packed items after the run (built in %.0f ms, opened and prepared in %.0f ms); %d "
                "presses, %lld label PDFs written\n",
                containers ? "mode with containers" : "mode without containers", qPrintable(rows), buildMs,
                openMs, presses, static_cast<long long>(labels));
    // What the last press left in the status bar (a label that did not print says why there).
    std::printf("status bar: %s | %s\n", qPrintable(main.statusPanel(0)->text()),
                qPrintable(main.statusPanel(2)->text()));
    // The table is in Markdown form: a header, a separator and four rows.
    std::printf("| %-36s | %10s |\n", "create and print (ms)", "value");
    std::printf("|%s|%s|\n", "--------------------------------------", "------------");
    std::printf("| %-36s | %10.3f |\n", "median", percentile(samples, 0.5));
    std::printf("| %-36s | %10.3f |\n", "90th percentile", percentile(samples, 0.9));
    std::printf("| %-36s | %10.3f |\n", "99th percentile", percentile(samples, 0.99));
    std::printf("| %-36s | %10.3f |\n", "slowest", percentile(samples, 1.0));
    std::fflush(stdout);
    raw.close();
    // The base folder and the message sink are reset before the locals are destroyed. The
    // workstation, declared after messages, is destroyed first.
    AppPaths::setBaseDir(QString());
    Messages::install(nullptr);
    // The run fails unless there is exactly one label per press. The status bar printed above
    // shows why a label did not print.
    if (labels != presses) {
        std::fprintf(stderr, "bench_packing: %lld labels for %d presses\n", static_cast<long long>(labels),
                     presses);
        return 1;
    }
    return 0;
}

// Times one create-and-print on the packing page as the operator's button press runs it: the item, its
// barcode and numbers stored, the totals refreshed, the label printed (into a PDF folder, so no printer
// is needed). The page runs offscreen on a database of a million packed items.
#include "BenchDatabase.h"

#include "data/SqlDatabase.h"
#include "data/TTSqlBD.h"
#include "packing/TFrameFasovkaGood.h"
#include "shell/AppPaths.h"
#include "shell/Messages.h"
#include "shell/TFMain.h"
#include "shell/Workstation.h"
#include "ui_TFrameFasovkaGood.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> samples, double share) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0
                           : samples[std::min(samples.size() - 1, size_t(double(samples.size()) * share))];
}

void writeSettings(const QString& folder, const QString& dbPath, const QString& pdfFolder) {
    QFile settings(QDir(folder).filePath(QStringLiteral("settings.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write settings.ini");
    settings.write("[DB]\nPathToDB=" + dbPath.toUtf8() +
                   "\n[GLOBAL]\nworkWithoutConteyner=0\nComboBoxIsGross=0\n[PRINT]\nPdfFolder=" +
                   pdfFolder.toUtf8() + "\n");
}

// Nothing may wait for an operator here: every message is printed and answered "no".
class PrintedMessages : public Messages {
public:
    void error(const QString& text) override { print("error", text); }
    void warning(const QString& text) override { print("warning", text); }
    void information(const QString& text) override { print("information", text); }
    void attention(const QString& text) override { print("attention", text); }
    bool question(const QString& text) override {
        print("question", text);
        return false;
    }
    void beep() override {}
    int execDialog(QDialog&) override {
        print("dialog", QString());
        return 0;
    }

private:
    static void print(const char* kind, const QString& text) {
        std::fprintf(stderr, "bench_packing: %s %s\n", kind, qPrintable(text));
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString pdfFolder = QDir(folder).filePath(QStringLiteral("labels"));
    if (!QDir().mkpath(pdfFolder)) {
        std::fprintf(stderr, "bench_packing: cannot create the folder %s\n", qPrintable(pdfFolder));
        return 1;
    }
    AppPaths::setBaseDir(folder);
    // The shipped label templates beside the program, under their own names and those the bench
    // database gives its goods and container types, so every press writes its label.
    QDir().mkpath(AppPaths::formatsDir());
    const QDir shipped(QStringLiteral(QUORVEL_FORMATS_DIR));
    for (const auto& [from, to] :
         {std::pair{"good-format-60x40.fr3", "good.fr3"}, std::pair{"box-format-60x40.fr3", "box.fr3"},
          std::pair{"good-format-60x40.fr3", "good-format-60x40.fr3"},
          std::pair{"box-format-60x40.fr3", "box-format-60x40.fr3"}}) {
        const QString target = QDir(AppPaths::formatsDir()).filePath(QLatin1String(to));
        QFile::remove(target);
        QFile::copy(shipped.filePath(QLatin1String(from)), target);
    }
    const QString dbPath = QDir(folder).filePath(QStringLiteral("bench-packing.sl3"));
    QFile::remove(dbPath);
    {
        TTSqlBD bd;
        bd.CreateClearBD(dbPath);
    }
    const Clock::time_point buildStart = Clock::now();
    const BenchDatabaseFacts facts = fillBenchDatabase(dbPath, BenchShape{1000000, 10000});
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();
    writeSettings(folder, dbPath, pdfFolder);

    PrintedMessages messages;
    Messages::install(&messages);
    Workstation workstation;
    TFMain& main = workstation.main();
    // The bench database has many operators, so nobody signs in by himself: Admin is signed in here.
    workstation.sqlBD().OpenBD(dbPath);
    main.user.GlobalUserId = QStringLiteral("1");
    main.user.GlobalUserLogin = QStringLiteral("Admin");
    main.packing.ConteinerID = facts.openContainer;
    main.openFirstPage();
    auto* page = dynamic_cast<TFrameFasovkaGood*>(main.CurrentFrame);
    if (!page || !main.packing.ConteinerOpened || main.packing.sGoodId.isEmpty()) {
        std::fprintf(stderr, "bench_packing: the packing page did not open on the open container\n");
        return 1;
    }

    constexpr int Items = 200;
    std::vector<double> samples;
    for (int i = 0; i < Items; ++i) {
        main.scale.VesNow = 300 + i;
        main.scale.VesIsNull = true;
        const Clock::time_point start = Clock::now();
        page->form()->sBitBtn1->click();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    SqlDatabase raw;
    raw.open(dbPath);
    const QString rows = raw.query(QStringLiteral("SELECT COUNT(*) FROM tblOperations")).value(0, 0);
    const qsizetype labels = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();

    std::printf("\n%s packed items after the run (database built in %.0f ms); %d presses, %lld label PDFs "
                "written\n",
                qPrintable(rows), buildMs, Items, static_cast<long long>(labels));
    // What the last press left in the status bar (a label that did not print says why there).
    std::printf("status bar: %s | %s\n", qPrintable(main.statusPanel(0)->text()),
                qPrintable(main.statusPanel(2)->text()));
    std::printf("| %-36s | %10s |\n", "create and print (ms)", "value");
    std::printf("|%s|%s|\n", "--------------------------------------", "------------");
    std::printf("| %-36s | %10.3f |\n", "median", percentile(samples, 0.5));
    std::printf("| %-36s | %10.3f |\n", "90th percentile", percentile(samples, 0.9));
    std::printf("| %-36s | %10.3f |\n", "slowest", percentile(samples, 1.0));
    std::fflush(stdout);
    raw.close();
    AppPaths::setBaseDir(QString());
    Messages::install(nullptr);
    return 0;
}

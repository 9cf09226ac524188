// Packs items of one good into a database file, one after another, the packing page's way: the next
// running numbers read for the page to show, the label printed, then the next press storing the item,
// its numbers and its numbered barcode in one transaction. The child process of the reliability tests:
//   pack-loop DATABASE GOOD_ID [--wal]           into a container of its own until it is killed; with
//                                                --wal the file keeps the write-ahead log
//   pack-loop DATABASE GOOD_ID --box ID --items N   into container ID (0: outside containers), N items,
//                                                   without the flush of commits (another station's
//                                                   items, not the disk, are what is tested then)
//   pack-loop --server CONNECTION GOOD_IDS --box ID --seconds S
//                                                a station on a database server: the goods (comma
//                                                separated) in turn, into container ID (0: outside
//                                                containers), for S seconds; a failed press is pressed
//                                                again a moment later, as an operator would. Prints
//                                                "stored N failed M" at the end, and "resumed T", the
//                                                time (ms since the epoch) of the first item stored
//                                                after the first failure, if any failed.
//   pack-loop DATABASE GOOD_ID --labels QUEUE FORMATS PDF_FOLDER
//                                                with labels: each item's label held in the label queue
//                                                QUEUE inside the item's transaction and released after
//                                                it, sent to PDF_FOLDER by the queue's worker, until
//                                                killed; at the start, what a crash left in the queue is
//                                                recovered
//   pack-loop DATABASE --drain QUEUE FORMATS PDF_FOLDER
//                                                recovers the queue and sends what waits, then ends
#include "data/BarCodeTemplate.h"
#include "data/DateSerial.h"
#include "data/DbError.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "labels/LabelQueue.h"
#include "labels/LabelQueueWorker.h"
#include "labels/LabelReport.h"
#include "labels/PdfLabelOutput.h"
#include "support/StillHost.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// The data store with its connection in reach, to switch the flush of commits off.
class LoopStore : public TTSqlBD {
public:
    void withoutFlush() { db.exec(QStringLiteral("PRAGMA synchronous = OFF")); }
};

PackedItemInput itemInput(qint64 box, const QString& goodId) {
    const QString day = NumberText::generalForm(DateSerial::fromDateTime(QDateTime::currentDateTime()));
    PackedItemInput input;
    input.boxId = QString::number(box);
    input.goodId = goodId;
    input.qtty = QStringLiteral("0.5");
    input.tara = QStringLiteral("0");
    input.priceOut = QStringLiteral("25");
    input.date = day;
    input.dateExpire = day;
    input.barCodeForId = [](qint64 id) {
        return BarCodeTemplate::composeItem(QStringLiteral("21AAAAAAAAAA"), BarCodeTemplate::Ean13Kind,
                                            QString(), 25, 0.5, id);
    };
    return input;
}

int serverStation(const QStringList& args) {
    StillHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    const QStringList goods = args.at(1).split(u',');
    const qint64 box = args.at(3).toLongLong();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(args.at(5).toInt());
    long stored = 0;
    long failed = 0;
    qint64 resumedMs = 0;
    bool connected = false;
    for (long n = 0; std::chrono::steady_clock::now() < until; ++n) {
        try {
            if (!connected) {
                bd.OpenServer(args.at(0));
                connected = true;
            }
            bd.InsertPackedItem(itemInput(box, goods.at(n % goods.size())));
            ++stored;
            if (failed > 0 && resumedMs == 0)
                resumedMs = QDateTime::currentMSecsSinceEpoch();
        } catch (const DbError& e) {
            if (failed++ == 0)
                std::fprintf(stderr, "pack-loop: %s\n", qPrintable(e.text()));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::printf("stored %ld failed %ld", stored, failed);
    if (resumedMs > 0)
        std::printf(" resumed %lld", static_cast<long long>(resumedMs));
    std::printf("\n");
    return 0;
}

// The tests wait for this line, so every kill lands while items are being written.
void sayPacking() {
    std::puts("packing");
    std::fflush(stdout);
}

int refused(const DbError& e) {
    std::fprintf(stderr, "pack-loop: %s\n", qPrintable(e.text()));
    return 1;
}

// A station whose labels go through the label queue, as the window's do. `items` false: only recovers
// the queue and sends what waits.
int labelStation(const QString& database, const QString& goodId, const QStringList& labels, bool items) {
    StillHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    LabelQueue queue;
    if (const QString error = queue.open(labels.at(0)); !error.isEmpty()) {
        std::fprintf(stderr, "pack-loop: %s\n", qPrintable(error));
        return 1;
    }
    const QString pdfFolder = labels.at(2);
    LabelQueueWorker worker(queue, [pdfFolder] { return std::make_unique<PdfLabelOutput>(pdfFolder); });
    try {
        bd.OpenBD(database);
        queue.recoverHeld(bd);
        worker.start();
        if (!items) {
            while (queue.next() || queue.count(LabelJob::State::Sending) > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return 0;
        }
        LabelReport report;
        LabelReport::Target target;
        target.formatsDir = labels.at(1);
        PackedItemInput input = itemInput(0, goodId);
        for (long n = 0;; ++n) {
            qint64 job = 0;
            input.beforeCommit = [&](const PackedItem& item) {
                if (const std::optional<LabelJob> label = report.itemJob(item.label, 1, target)) {
                    LabelJob held = *label;
                    held.state = LabelJob::State::Held;
                    job = queue.add(held);
                }
            };
            bd.InsertPackedItem(input);
            queue.release(job, true);
            worker.wake();
            if (n == 0)
                sayPacking();
        }
    } catch (const DbError& e) {
        return refused(e);
    }
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 7 && args.at(0) == QLatin1String("--server"))
        return serverStation(args.mid(1));
    const bool drain = args.size() == 5 && args.at(1) == QLatin1String("--drain");
    if (drain || (args.size() == 6 && args.at(2) == QLatin1String("--labels"))) {
        // Labels are drawn with fonts, which need a GUI application.
        QGuiApplication app(argc, argv);
        return labelStation(args.at(0), drain ? QString() : args.at(1), args.mid(drain ? 2 : 3), !drain);
    }
    const bool wal = args.size() == 3 && args.at(2) == QLatin1String("--wal");
    if (args.size() != 2 && args.size() != 6 && !wal) {
        std::fprintf(stderr, "usage: pack-loop DATABASE GOOD_ID [--wal | --box ID --items N]\n"
                             "       pack-loop --server CONNECTION GOOD_IDS --box ID --seconds S\n");
        return 2;
    }
    StillHost host;
    LoopStore bd;
    bd.setHost(&host);
    if (wal) {
        DatabaseEngineSettings settings;
        settings.journal = DatabaseEngineSettings::Journal::Wal;
        bd.setEngineSettings(settings);
    }
    try {
        bd.OpenBD(args.at(0));
        const QString goodId = args.at(1);
        const bool counted = args.size() == 6;
        const qint64 box = counted ? args.at(3).toLongLong() : bd.createBox(QStringLiteral("1"));
        const long items = counted ? args.at(5).toLong() : -1;
        if (counted)
            bd.withoutFlush();
        const PackedItemInput input = itemInput(box, goodId);
        for (long n = 0; items < 0 || n < items; ++n) {
            bd.GetNextNumerators(box, goodId);
            // The label of the item before goes out meanwhile: the numbers shown are a moment old.
            if (counted)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            bd.InsertPackedItem(input);
            if (n == 0)
                sayPacking();
        }
    } catch (const DbError& e) {
        return refused(e);
    }
    return 0;
}

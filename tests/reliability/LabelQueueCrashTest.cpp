// A packing process whose labels go through the label queue, killed at random moments between an
// item's commit and its label's sending: every stored item keeps exactly one label job, and after the
// restart every job not yet sent is sent, once.
#include "PackingFile.h"
#include "data/SqliteDatabase.h"
#include "labels/LabelQueue.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct Station {
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("packing.sl3"));
    QString queue = dir.filePath(QStringLiteral("labelqueue.sl3"));
    QString pdfs = dir.filePath(QStringLiteral("labels"));

    QStringList labelArguments() const { return {queue, QStringLiteral(QUORVEL_FORMATS_DIR), pdfs}; }

    static QProcessEnvironment offscreen() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    QStringList storedItems() const {
        SqliteDatabase db;
        db.open(database);
        const QueryResult rows =
            db.query(QStringLiteral("SELECT fId FROM tblOperations WHERE fOperType = 8"));
        QStringList ids;
        for (int row = 0; row < rows.rowCount(); ++row)
            ids << rows.value(row, 0);
        return ids;
    }

    // The label jobs of each item, Held ones included.
    QMap<QString, QList<LabelJob>> jobsByItem() const {
        LabelQueue labels;
        labels.open(queue);
        QMap<QString, QList<LabelJob>> jobs;
        for (const LabelJob& job : labels.recent(100000))
            jobs[job.subject] << job;
        return jobs;
    }

    // The PDF files written for each item.
    QMap<QString, int> filesByItem() const {
        static const QRegularExpression name(QStringLiteral("^item-(\\d+)-"));
        QMap<QString, int> files;
        for (const QString& file : QDir(pdfs).entryList({QStringLiteral("*.pdf")}))
            ++files[name.match(file).captured(1)];
        return files;
    }
};

} // namespace

TEST(LabelQueueCrash, KilledBetweenCommitAndSendEveryItemKeepsOneJobAndEachIsSentOnce) {
    Station station;
    const QString goodId = createPackingFileWithOneGood(station.database);
    {
        SqliteDatabase db;
        db.open(station.database);
        db.exec(QStringLiteral("UPDATE tblGoodName SET fEtiketka = 'good-format-60x40.fr3'"));
    }

    constexpr int Kills = 30;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess child;
        child.setProcessEnvironment(Station::offscreen());
        child.start(QStringLiteral(PACK_LOOP_PROGRAM),
                    QStringList{station.database, goodId, QStringLiteral("--labels")} +
                        station.labelArguments());
        ASSERT_TRUE(child.waitForReadyRead(30000))
            << "kill " << kill << ": " << child.readAllStandardError().toStdString();
        QThread::msleep(QRandomGenerator::global()->bounded(1, 150));
        child.kill(); // SIGKILL: between any two steps of a press, or in the middle of a label
        ASSERT_TRUE(child.waitForFinished(10000));

        const QMap<QString, QList<LabelJob>> jobs = station.jobsByItem();
        for (const QString& item : station.storedItems())
            ASSERT_EQ(jobs.value(item).size(), 1) << "kill " << kill << ", item " << item.toStdString();
    }

    QProcess drain;
    drain.setProcessEnvironment(Station::offscreen());
    drain.start(QStringLiteral(PACK_LOOP_PROGRAM),
                QStringList{station.database, QStringLiteral("--drain")} + station.labelArguments());
    ASSERT_TRUE(drain.waitForFinished(300000)) << drain.readAllStandardError().toStdString();
    ASSERT_EQ(drain.exitCode(), 0) << drain.readAllStandardError().toStdString();

    const QStringList items = station.storedItems();
    const QMap<QString, QList<LabelJob>> jobs = station.jobsByItem();
    const QMap<QString, int> files = station.filesByItem();
    ASSERT_GT(items.size(), Kills);
    int cutOff = 0;
    for (const QString& item : items) {
        SCOPED_TRACE("item " + item.toStdString());
        ASSERT_EQ(jobs.value(item).size(), 1);
        const LabelJob job = jobs.value(item).first();
        if (job.state == LabelJob::State::Confirmed) {
            EXPECT_EQ(files.value(item), 1);
        } else {
            // Killed in the middle of writing this very label: it may or may not be there, and waits
            // for the operator's word rather than going twice.
            EXPECT_EQ(job.state, LabelJob::State::Failed) << LabelJob::stateName(job.state).toStdString();
            EXPECT_TRUE(job.mayHavePrinted);
            EXPECT_LE(files.value(item), 1);
            ++cutOff;
        }
    }
    // Jobs of items that were never committed are gone, and no label names such an item.
    EXPECT_EQ(jobs.size(), items.size());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_TRUE(items.contains(it.key())) << it.key().toStdString();
    EXPECT_LE(cutOff, Kills);
}

// What each kind of printer on the direct link comes to: whether the job counts as taken, whether a
// failed one may have printed (and so must not go again by itself), and label-render's exit code for
// the same printer. The printers are real loopback sockets that read, stall and reset as devices do.
#include "FakeLabelPrinter.h"
#include "QStringPrinter.h"

#include "labels/LabelPrinterLanguage.h"
#include "labels/LabelPrinterLink.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Forty labels of 8192 bytes each make a 327,680-byte batch, and every case's labelsReached is
// checked against this count.
constexpr int Labels = 40;
// Idle time in milliseconds passed to every send; the slow reader stays within it between reads
// even though the whole job takes far longer.
constexpr int IdleMs = 500;

// Forty labels of 8 KB each, as a large batch is: larger than every socket buffer on the way.
struct Batch {
    QByteArray bytes;
    QList<qsizetype> ends;
    Batch() {
        for (int i = 0; i < Labels; ++i) {
            // Each label is "^XA", 8186 filler bytes and "^XZ", exactly 8192 bytes. The filler
            // letter runs from A to Z and starts over at the 27th label.
            bytes += "^XA" + QByteArray(8 * 1024 - 6, char('A' + i % 26)) + "^XZ";
            // ends holds each label's running end offset (8192, 16384, … 327680), which send
            // receives alongside the bytes.
            ends << bytes.size();
        }
    }
};

// The ZPL status question: the query bytes, paired with LabelPrinterLanguage::zplStatusProblem.
LabelPrinterLink::StatusQuestion zplStatus() {
    return {LabelPrinterLanguage::zplStatusQuery(), LabelPrinterLanguage::zplStatusProblem};
}

QString uriOf(int port) {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
}

// Returns the port of a fake printer that is destroyed on return; the tests use it as an address
// whose connection is refused.
int closedPort() {
    const FakeLabelPrinter gone;
    return gone.port();
}

// Taken means no error and the whole batch arrived. FailedUntouched means an error with started
// false. FailedMayHavePrinted means an error with started true and fewer than all labels reached.
enum class Result { Taken, FailedUntouched, FailedMayHavePrinted };

} // namespace

TEST(PrinterBehaviour, EachPrinterGetsItsOwnTruthfulOutcome) {
    const Batch batch;
    const struct {
        const char* name;
        FakeLabelPrinter::Answer answer;
        FakeLabelPrinter::Reading reading;
        // Bytes the fake reads before it resets, used only with Reading::Reset. In the reset case
        // 102,400 bytes is 12.5 labels of 8192, so labelsReached stays under 40.
        qsizetype resetAfter;
        Result result;
        const char* reason; // part of the error, or of the note when taken
    } cases[] = {
        {"ready", FakeLabelPrinter::Answer::Ready, FakeLabelPrinter::Reading::Normal, 0, Result::Taken, ""},
        {"silent status", FakeLabelPrinter::Answer::Silent, FakeLabelPrinter::Reading::Normal, 0,
         Result::Taken, "не сообщает своё состояние"},
        // Slower in all than the idle time, never idle that long: a large job is not cut short.
        {"slow reader", FakeLabelPrinter::Answer::Ready, FakeLabelPrinter::Reading::Slow, 0, Result::Taken,
         ""},
        {"never reads", FakeLabelPrinter::Answer::Ready, FakeLabelPrinter::Reading::Never, 0,
         Result::FailedMayHavePrinted, "не принимает данные"},
        {"reset mid-job", FakeLabelPrinter::Answer::Ready, FakeLabelPrinter::Reading::Reset, 100 * 1024,
         Result::FailedMayHavePrinted, "сбросил соединение"},
        {"out of paper", FakeLabelPrinter::Answer::PaperOut, FakeLabelPrinter::Reading::Normal, 0,
         Result::FailedUntouched, "нет бумаги"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh printer, so jobs() sees only this case's traffic.
        auto printer = std::make_unique<FakeLabelPrinter>(c.answer, c.reading, c.resetAfter);
        const LabelPrinterLink::Outcome outcome = LabelPrinterLink::send(
            uriOf(printer->port()), QString(), batch.bytes, batch.ends, zplStatus(), IdleMs);
        switch (c.result) {
        case Result::Taken: {
            EXPECT_EQ(outcome.error, QString());
            EXPECT_TRUE(outcome.note.contains(QString::fromUtf8(c.reason))) << outcome.note.toStdString();
            const QList<QByteArray> jobs = printer->jobs();
            ASSERT_EQ(jobs.size(), 1);
            // endsWith rather than equality, because the job may begin with the status query ahead
            // of the labels, as the next test shows for a silent printer.
            EXPECT_TRUE(jobs[0].endsWith(batch.bytes)) << jobs[0].size();
            break;
        }
        case Result::FailedUntouched:
            EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.reason))) << outcome.error.toStdString();
            EXPECT_FALSE(outcome.started);
            // value(0) gives an empty array when no job arrived at all. So the check holds both
            // for no traffic and for a job that holds only the status query.
            EXPECT_FALSE(printer->jobs(1, 2000).value(0).contains("^XA"));
            break;
        case Result::FailedMayHavePrinted:
            EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.reason))) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.started);
            // The job had begun, yet at least one of the forty labels did not get through.
            EXPECT_LT(outcome.labelsReached, Labels);
            break;
        }
        // Closes this case's printer before the next case builds its own.
        printer.reset();
    }

    // Refusal is checked outside the table because it needs no printer, only the port closedPort
    // leaves behind.
    const LabelPrinterLink::Outcome refused =
        LabelPrinterLink::send(uriOf(closedPort()), QString(), batch.bytes, batch.ends, zplStatus(), IdleMs);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("недоступен"))) << refused.error.toStdString();
    EXPECT_FALSE(refused.started);
}

TEST(PrinterBehaviour, APrinterThatNeverAnswersTheQuestionIsToldOnceAndNotAskedAgain) {
    FakeLabelPrinter silent(FakeLabelPrinter::Answer::Silent);
    const Batch batch;
    const QString uri = uriOf(silent.port());
    // The first send reports the silent status in its note.
    EXPECT_FALSE(
        LabelPrinterLink::send(uri, QString(), batch.bytes, batch.ends, zplStatus(), IdleMs).note.isEmpty());
    // A second send to the same uri carries neither note nor error, so send keeps what it learned
    // about this printer across calls.
    const LabelPrinterLink::Outcome second =
        LabelPrinterLink::send(uri, QString(), batch.bytes, batch.ends, zplStatus(), IdleMs);
    EXPECT_EQ(second.error, QString());
    EXPECT_EQ(second.note, QString());
    // Both sends reach the one fake printer, so two jobs are collected from it.
    const QList<QByteArray> jobs = silent.jobs(2);
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(jobs[0].startsWith(LabelPrinterLanguage::zplStatusQuery()));
    EXPECT_TRUE(jobs[1].startsWith("^XA")); // the second job comes without the question
}

TEST(PrinterBehaviour, LabelRenderExitsZeroOnlyWhenEveryByteWasTaken) {
    FakeLabelPrinter silent(FakeLabelPrinter::Answer::Silent);
    // This printer resets after only 200 bytes, early in the rendered job.
    FakeLabelPrinter resetting(FakeLabelPrinter::Answer::Ready, FakeLabelPrinter::Reading::Reset, 200);
    const struct {
        const char* name;
        int port;
        QStringList extra;
        // 0 when the job was taken, 2 when a failed job may have printed, and 1 when it failed
        // before anything was sent (the refused row).
        int exitCode;
        const char* said;
    } cases[] = {
        {"silent status", silent.port(), {}, 0, "не сообщает своё состояние"},
        {"status off", silent.port(), {QStringLiteral("--status"), QStringLiteral("off")}, 0, ""},
        {"reset mid-job", resetting.port(), {}, 2, "сбросил соединение"},
        {"refuses", closedPort(), {}, 1, "недоступен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess tool;
        // Runs label-render on a 60x40 format, in ZPL, at the case's uri; the case's extra
        // arguments go after the fixed ones.
        tool.start(QStringLiteral(LABEL_RENDER_TOOL),
                   QStringList{QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3"),
                               QStringLiteral("--language"), QStringLiteral("zpl"), QStringLiteral("--uri"),
                               uriOf(c.port)} +
                       c.extra);
        // A tool still running after 60 seconds fails the test here.
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), c.exitCode) << errors.toStdString();
        // Each row's expected phrase must appear on standard error, where the tool writes both
        // notes and errors.
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.said))) << errors.toStdString();
    }
}

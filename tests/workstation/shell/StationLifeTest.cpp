// What a station keeps through a shift and its end: settings written when saved and when the system ends
// the program, one copy per folder.
#include "ShellFixture.h"

#include "admin/TFrameSettings.h"
#include "data/IniFile.h"
#include "shell/SignalPipe.h"
#include "shell/SingleCopy.h"
#include "shell/TFMain.h"
#include "ui_TFrameSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLockFile>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace {

class StationLifeTest : public ShellFixture {
protected:
    // The settings pin PrintCount=1 beside the database path, so a later value in the file shows
    // that a write happened.
    TFMain& startOnFile() {
        const QString file = path(QStringLiteral("db.sl3"));
        makeDatabase(file);
        writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n[GLOBAL]\nPrintCount=1\n");
        return start();
    }
    // The value is read from the file on disk, not from config, so only written values count.
    QString printCount() const {
        return IniReadString(QStringLiteral("GLOBAL"), QStringLiteral("PrintCount"),
                             path(QStringLiteral("settings.ini")));
    }
};

TEST_F(StationLifeTest, SaveOnTheSettingsPageWritesTheFileAtOnce) {
    TFMain& main = startOnFile();
    main.OpenPage(PageKind::Settings);
    auto* settings = dynamic_cast<TFrameSettings*>(main.currentPage());
    ASSERT_NE(settings, nullptr);
    // Save must put 3 in the file while the program is still running.
    settings->form()->sSpinEdit1->setValue(3);
    settings->form()->sButtonSave->click();
    EXPECT_EQ(printCount(), QStringLiteral("3")) << "written while the program runs on";
}

// A shutdown or logout sends a signal, not a close: the program ends as its window's close does.
TEST_F(StationLifeTest, AHangUpEndsTheProgramAsClosingTheWindowDoes) {
    TFMain& main = startOnFile();
    // Handling must be installed before the signal is raised, or SIGHUP's default action would end
    // the test process.
    workstation->endOnTerminationSignals();
    main.show();
    // PrintCount changes only in memory, so finding 5 in the file proves the signal's close saved
    // the settings.
    main.config.PrintCount = 5;
    ::raise(SIGHUP);
    // Waits up to 1000 rounds of 10 ms for the window to close.
    for (int i = 0; i < 1000 && main.isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(printCount(), QStringLiteral("5"));
}

TEST(SignalPipeTest, ASignalRunsTheFunctionInTheEventLoopAndTheOldHandlingComesBack) {
    int runs = 0;
    {
        // Both signals are raised before any event processing. The function is expected to run
        // only from the event loop, and the test accepts one run for two signals.
        SignalPipe pipe({SIGUSR2}, [&runs] { ++runs; });
        ::raise(SIGUSR2);
        ::raise(SIGUSR2);
        EXPECT_EQ(runs, 0) << "never inside the handler";
        for (int i = 0; i < 1000 && runs == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_GE(runs, 1);
    }
    // Once the pipe is gone, SIGUSR2's handler is expected to be SIG_DFL again.
    struct sigaction now {};
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(SingleCopyTest, ASecondCopyOnTheSameFolderIsRefusedWithTheFirstOnesProcess) {
    QTemporaryDir folder;
    QString refusal;
    // take returns the lock, or nullptr with a refusal text when the folder is already held.
    std::unique_ptr<QLockFile> first = SingleCopy::take(folder.path(), &refusal);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(SingleCopy::take(folder.path(), &refusal), nullptr);
    // The refusal names the holder's process id, here this test's own, because the first lock was
    // taken in this process.
    EXPECT_TRUE(refusal.contains(QString::number(::getpid()))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("уже запущена"))) << refusal.toStdString();

    QTemporaryDir another;
    // A null refusal pointer is accepted, and a different folder is locked separately.
    EXPECT_NE(SingleCopy::take(another.path(), nullptr), nullptr) << "another folder is another station";
    first.reset();
    // Resetting the first lock frees the folder for a new take.
    EXPECT_NE(SingleCopy::take(folder.path(), nullptr), nullptr) << "the folder is free once the first ends";
}

} // namespace

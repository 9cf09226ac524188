#pragma once

#include "LabelJob.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class LabelOutput;
class LabelQueue;

// Sends the label queue's jobs in order on a thread of its own, so the window never waits on a printer
// or on CUPS: each job is drawn and handed over here, followed in CUPS until it is printed or fails, and
// a job that failed before any of it reached the printer is tried again every few seconds until the
// printer answers. A job that may have printed in part waits for the operator. The window hears of every
// change through the signals (queued to its thread).
class LabelQueueWorker : public QObject {
    Q_OBJECT

public:
    // Where labels go, made anew for every job on the worker's thread (from the settings of the moment).
    using OutputFactory = std::function<std::unique_ptr<LabelOutput>()>;

    static constexpr int RetryMs = 3000;
    static constexpr int FollowMs = 1000;

    LabelQueueWorker(LabelQueue& queue, OutputFactory outputs);
    ~LabelQueueWorker() override; // stops after the job in hand

    void start();
    void stop();
    // A job was added or changed by the operator: look at the queue now.
    void wake();
    void setOutputs(OutputFactory outputs);

signals:
    void changed();
    // A job failed (once per failure, not per retry of the same reason).
    void failed(qint64 id, const QString& reason);
    // A job went out: its remark (a printer that does not tell its state, skipped template objects).
    void note(const QString& text);
    // A job went out whole: a printer's failure told before is over.
    void sent();

private:
    void run();
    void send(const LabelJob& job);
    void follow();

    LabelQueue& queue;
    std::mutex lock;
    std::condition_variable woken;
    bool stopping = false;
    bool poked = false;
    OutputFactory outputs;
    std::thread thread;
    class Printer;
    std::unique_ptr<Printer> printer;
    std::chrono::steady_clock::time_point lastFollow;
};

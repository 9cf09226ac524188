/*
 * Runs one loop on a thread of its own. Each pass first follows Sent jobs in CUPS, at most once
 * per FollowMs, then takes the queue's oldest sendable job and either sends it or sleeps until its
 * retry is due. Sending claims the job, builds a fresh output from the factory, draws through the
 * worker's own report, and records the result in the queue. stop() and wake() only set flags under
 * the mutex and notify, so the loop sees them between jobs, never during a send.
 */
#include "LabelQueueWorker.h"

#include "CupsClient.h"
#include "LabelOutput.h"
#include "LabelQueue.h"
#include "LabelReport.h"

// The worker's own report: templates are read and drawn on the worker's thread, apart from the window's.
class LabelQueueWorker::Printer {
public:
    LabelReport report;
};

LabelQueueWorker::LabelQueueWorker(LabelQueue& queue, OutputFactory outputs)
    : queue(queue)
    , outputs(std::move(outputs))
    , printer(std::make_unique<Printer>()) {}

LabelQueueWorker::~LabelQueueWorker() {
    stop();
}

void LabelQueueWorker::start() {
    if (thread.joinable())
        return;
    // stopping is reset so a worker that was stopped can be started again.
    stopping = false;
    thread = std::thread([this] { run(); });
}

void LabelQueueWorker::stop() {
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Set under the mutex, so the loop cannot test the flag and then sleep past the notify.
        stopping = true;
    }
    woken.notify_all();
    if (thread.joinable())
        thread.join();
}

void LabelQueueWorker::wake() {
    {
        const std::lock_guard<std::mutex> guard(lock);
        poked = true;
    }
    woken.notify_all();
}

void LabelQueueWorker::setOutputs(OutputFactory factory) {
    const std::lock_guard<std::mutex> guard(lock);
    outputs = std::move(factory);
}

void LabelQueueWorker::run() {
    for (;;) {
        follow();
        int waitMs = FollowMs;
        if (const std::optional<LabelJob> job = queue.next()) {
            // A job never tried counts as due at once. For example, a last try 1200 ms ago leaves
            // 1800 ms; that is capped at FollowMs, so the loop sleeps 1000 ms and follows CUPS
            // before looking again.
            const qint64 sinceTry =
                job->lastTry.isValid() ? job->lastTry.msecsTo(QDateTime::currentDateTime()) : RetryMs;
            // The oldest job goes first, also when it waits for its printer: labels never change order.
            if (job->retriesByItself() && sinceTry < RetryMs) {
                waitMs = int(std::min<qint64>(RetryMs - sinceTry, FollowMs));
            } else {
                send(*job);
                // After a send the loop goes round at once, with no sleep.
                waitMs = 0;
            }
        }
        std::unique_lock<std::mutex> guard(lock);
        if (stopping)
            return;
        if (waitMs > 0 && !poked)
            woken.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return stopping || poked; });
        poked = false;
        if (stopping)
            return;
    }
}

void LabelQueueWorker::send(const LabelJob& job) {
    // Taken from the snapshot before claim() rewrites the row's state.
    const bool retry = job.state == LabelJob::State::Failed;
    if (!queue.claim(job.id))
        return;
    emit changed();
    std::unique_ptr<LabelOutput> output;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Called under the mutex because setOutputs may replace the factory from the window's
        // thread.
        output = outputs();
    }
    const LabelReport::Outcome outcome = printer->report.print(job, *output);
    const LabelOutput::Delivery& delivery = output->lastDelivery();
    if (outcome.printed) {
        // A Sent job keeps its CUPS number so follow() can later move it to Confirmed or Failed.
        queue.setState(job.id, delivery.confirmed ? LabelJob::State::Confirmed : LabelJob::State::Sent,
                       delivery.note);
        if (delivery.cupsJob > 0)
            queue.setCupsJob(job.id, delivery.cupsJob);
        emit changed();
        emit sent();
        for (const QString& text : {delivery.note, outcome.status})
            if (!text.isEmpty())
                emit note(text);
        return;
    }
    // A job none of which left for the printer goes again by itself; one that may have printed in part,
    // or cannot be drawn at all, waits for the operator.
    const bool operatorDecides = delivery.started || !delivery.tried;
    queue.setState(job.id, LabelJob::State::Failed, outcome.status, operatorDecides);
    emit changed();
    // A retry that fails with the same status as before stays silent, so a printer left off does
    // not raise a new failure every RetryMs.
    if (!retry || outcome.status != job.reason)
        emit failed(job.id, outcome.status);
}

void LabelQueueWorker::follow() {
    const auto now = std::chrono::steady_clock::now();
    // lastFollow starts at the clock's epoch, so the first call always looks.
    if (now - lastFollow < std::chrono::milliseconds(FollowMs))
        return;
    lastFollow = now;
    for (const LabelJob& job : queue.inState(LabelJob::State::Sent)) {
        if (job.cupsJob <= 0)
            continue;
        const CupsClient::JobState state = CupsClient::jobState(job.cupsJob);
        if (state.stage == CupsClient::JobState::Completed) {
            queue.setState(job.id, LabelJob::State::Confirmed);
        } else if (state.stage == CupsClient::JobState::Failed) {
            const QString reason = QStringLiteral("%1 не напечатана: %2").arg(job.title(), state.reason);
            queue.setState(job.id, LabelJob::State::Failed, reason, true);
            emit failed(job.id, reason);
        } else if (state.reason != job.reason) {
            // The job is still in CUPS, so only a changed remark is written; an unchanged one
            // skips the changed() signal.
            queue.setState(job.id, LabelJob::State::Sent, state.reason);
        } else {
            continue;
        }
        emit changed();
    }
}

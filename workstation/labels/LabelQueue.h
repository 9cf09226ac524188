#pragma once

#include "LabelJob.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

class OperationsData;
struct sqlite3;

// The station's label jobs in a small SQLite file beside its settings, so that a label the program was
// killed before printing is printed after the restart, once. The file is shared by the window's thread
// (which adds jobs and lists them) and the sending thread; every change is one statement, committed
// before the call returns.
class LabelQueue {
public:
    LabelQueue() = default;
    ~LabelQueue();
    LabelQueue(const LabelQueue&) = delete;
    LabelQueue& operator=(const LabelQueue&) = delete;

    // Opens or makes the file. A job found Sending was cut off by a crash: it becomes Failed, as it may
    // have printed. Empty when open, else why not.
    QString open(const QString& path);
    bool isOpen() const { return db != nullptr; }
    QString path() const { return filePath; }

    // A new job; its id, 0 when the file refused it (the reason in `error`).
    qint64 add(const LabelJob& job, QString* error = nullptr);
    std::optional<LabelJob> job(qint64 id);
    // The jobs from the newest, finished ones only while fewer than `limit` rows are shown.
    QList<LabelJob> recent(int limit = 200);
    QList<LabelJob> inState(LabelJob::State state);
    // The oldest job to send next: Waiting, or Failed without any of it printed. Jobs the operator must
    // decide on stay where they are and hold nothing up.
    std::optional<LabelJob> next();
    int count(LabelJob::State state);

    // Moves a job on; `reason` replaces the job's remark. False when no such job.
    bool setState(qint64 id, LabelJob::State state, const QString& reason = {}, bool mayHavePrinted = false);
    bool setCupsJob(qint64 id, int cupsJob);
    // Marks the job Sending and the time of this try, unless the operator cancelled it meanwhile.
    bool claim(qint64 id);
    void remove(qint64 id);

    // An item's label is added Held inside the item's transaction and released once the transaction
    // ends: it goes out when the item was stored, and is dropped when it was not.
    void release(qint64 id, bool itemStored);
    // Held jobs left by a crash: those whose item is in the database go out, the others are dropped. To
    // be done before the first job is sent.
    void recoverHeld(OperationsData& data);

    // Finished jobs older than `days` are forgotten, so the file stays small.
    void forgetFinished(int days);

private:
    bool exec(const char* sql);

    QMutex lock;
    sqlite3* db = nullptr;
    QString filePath;
};

/*
 * Keeps label jobs as rows of one SQLite table and turns them into LabelJob values and back. Every
 * public method takes the queue's mutex, returns its empty result when no file is open, and runs
 * one prepared statement through the local Statement wrapper. Each row is read by read() in the
 * column order of Columns. A job's state is stored as a word from StateWords, and both the
 * window's lists and the sender's next() and claim() select on that text. The sender is meant to
 * call next() and then claim() the row it got, so a job the operator changed in between is not
 * sent.
 */
#include "LabelQueue.h"

#include "data/OperationsData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <sqlite3.h>

#include <array>

namespace {

// Each state's word in the file. word() and stateOf() both translate through this one table, so a
// new state needs its row here or it is written as "waiting".
constexpr std::array<std::pair<LabelJob::State, const char*>, 7> StateWords = {{
    {LabelJob::State::Held, "held"},
    {LabelJob::State::Waiting, "waiting"},
    {LabelJob::State::Sending, "sending"},
    {LabelJob::State::Sent, "sent"},
    {LabelJob::State::Confirmed, "confirmed"},
    {LabelJob::State::Failed, "failed"},
    {LabelJob::State::Cancelled, "cancelled"},
}};

const char* word(LabelJob::State state) {
    for (const auto& [s, w] : StateWords)
        if (s == state)
            return w;
    return "waiting";
}

// Stored text that matches no word reads back as Failed.
LabelJob::State stateOf(const QByteArray& text) {
    for (const auto& [s, w] : StateWords)
        if (text == w)
            return s;
    return LabelJob::State::Failed;
}

// A prepared statement that finalizes itself; binds by position from 1.
class Statement {
public:
    // A failed prepare leaves the handle null, and step() then gives SQLITE_ERROR, which every
    // caller treats as a failed statement.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
    Statement(sqlite3* db, const QByteArray& sql)
        : Statement(db, sql.constData()) {}
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text at once, because the UTF-8 buffer is freed
        // when this method returns.
        sqlite3_bind_text(handle, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, qint64 value) {
        sqlite3_bind_int64(handle, index, value);
        return *this;
    }
    Statement& bind(int index, double value) {
        sqlite3_bind_double(handle, index, value);
        return *this;
    }
    bool ok() const { return handle != nullptr; }
    int step() { return handle ? sqlite3_step(handle) : SQLITE_ERROR; }
    // A NULL column, such as an unset barcode or reason, reads as an empty string.
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(handle, column)));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(handle, column); }
    double real(int column) const { return sqlite3_column_double(handle, column); }

private:
    sqlite3_stmt* handle = nullptr;
};

// This order is the column index read() uses, so the two must change together.
constexpr const char* Columns =
    "id, kind, subject, template, barcode, copies, offsetX, offsetY, labelValues, "
    "state, reason, mayHavePrinted, cupsJob, made, lastTry";

LabelJob read(const Statement& row) {
    LabelJob job;
    job.id = row.integer(0);
    job.kind = row.text(1);
    job.subject = row.text(2);
    job.templatePath = row.text(3);
    job.barcode = row.text(4);
    job.copies = int(row.integer(5));
    job.offsetMm = {row.real(6), row.real(7)};
    // labelValues holds one JSON object written by add(); text that does not parse as an object
    // reads as no values.
    const QVariantMap values = QJsonDocument::fromJson(row.text(8).toUtf8()).object().toVariantMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        job.values.insert(it.key(), it.value().toString());
    job.state = stateOf(row.text(9).toUtf8());
    job.reason = row.text(10);
    job.mayHavePrinted = row.integer(11) != 0;
    job.cupsJob = int(row.integer(12));
    // A NULL lastTry, as on a job never claimed, reads as an invalid QDateTime, and the worker
    // treats that as due at once.
    job.made = QDateTime::fromString(row.text(13), Qt::ISODateWithMs);
    job.lastTry = QDateTime::fromString(row.text(14), Qt::ISODateWithMs);
    return job;
}

QString now() {
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

} // namespace

LabelQueue::~LabelQueue() {
    sqlite3_close(db);
}

bool LabelQueue::exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The mutex is held throughout, so no other thread uses the old handle while it is replaced. Every
// failure leaves db null.
QString LabelQueue::open(const QString& path) {
    const QMutexLocker guard(&lock);
    sqlite3_close(db);
    db = nullptr;
    sqlite3* opened = nullptr;
    // SQLITE_OPEN_FULLMUTEX makes SQLite serialize calls on this connection as well.
    const int code =
        sqlite3_open_v2(path.toUtf8().constData(), &opened,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_close(opened);
        return QStringLiteral("очередь этикеток «%1» не открывается").arg(path);
    }
    db = opened;
    filePath = path;
    // While another connection holds the lock, a statement waits up to 2 s instead of failing at
    // once.
    sqlite3_busy_timeout(db, 2000);
    // Each change is on the disk when the call returns: a job must outlive a power cut as its item does.
    const bool ready =
        exec("PRAGMA journal_mode = WAL") && exec("PRAGMA synchronous = FULL") &&
        exec("CREATE TABLE IF NOT EXISTS labelJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, "
             "kind TEXT NOT NULL, subject TEXT NOT NULL, template TEXT NOT NULL, barcode TEXT, "
             "copies INTEGER NOT NULL, offsetX REAL, offsetY REAL, labelValues TEXT, "
             "state TEXT NOT NULL, reason TEXT, mayHavePrinted INTEGER DEFAULT 0, "
             "cupsJob INTEGER DEFAULT 0, made TEXT, lastTry TEXT)") &&
        exec("CREATE INDEX IF NOT EXISTS labelJobsState ON labelJobs (state, id)");
    if (!ready) {
        // The message is read before sqlite3_close, because closing discards it.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        db = nullptr;
        return QStringLiteral("очередь этикеток «%1» не открывается: %2").arg(path, why);
    }
    // The cut-off job also gets mayHavePrinted = 1, so next() does not pick it again and the
    // operator decides whether to resend it.
    exec("UPDATE labelJobs SET state = 'failed', mayHavePrinted = 1, reason = 'программа закрылась во время "
         "печати: этикетка могла напечататься' WHERE state = 'sending'");
    return {};
}

qint64 LabelQueue::add(const LabelJob& job, QString* error) {
    const QMutexLocker guard(&lock);
    if (!db) {
        if (error)
            *error = QStringLiteral("очередь этикеток не открыта");
        return 0;
    }
    QJsonObject values;
    for (auto it = job.values.cbegin(); it != job.values.cend(); ++it)
        values.insert(it.key(), it.value());
    // lastTry, cupsJob and mayHavePrinted keep their column defaults (NULL, 0, 0), and made is the
    // time of adding.
    Statement insert(db, "INSERT INTO labelJobs (kind, subject, template, barcode, copies, offsetX, offsetY, "
                         "labelValues, state, reason, made) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, job.kind)
        .bind(2, job.subject)
        .bind(3, job.templatePath)
        .bind(4, job.barcode)
        .bind(5, qint64(job.copies))
        .bind(6, job.offsetMm.x())
        .bind(7, job.offsetMm.y())
        .bind(8, QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)))
        .bind(9, QString::fromLatin1(word(job.state)))
        .bind(10, job.reason)
        .bind(11, now());
    if (insert.step() != SQLITE_DONE) {
        if (error)
            *error =
                QStringLiteral("очередь этикеток не записана: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return 0;
    }
    // AUTOINCREMENT ids start at 1, so 0 never names a row and can stand for failure.
    return sqlite3_last_insert_rowid(db);
}

std::optional<LabelJob> LabelQueue::job(qint64 id) {
    const QMutexLocker guard(&lock);
    if (!db)
        return std::nullopt;
    Statement select(db, QByteArray("SELECT ") + Columns + " FROM labelJobs WHERE id = ?");
    select.bind(1, id);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return read(select);
}

QList<LabelJob> LabelQueue::recent(int limit) {
    const QMutexLocker guard(&lock);
    QList<LabelJob> jobs;
    if (!db)
        return jobs;
    // Newest first by id, with all states mixed; the default limit of 200 gives at most the 200
    // latest rows.
    Statement select(db, QByteArray("SELECT ") + Columns + " FROM labelJobs ORDER BY id DESC LIMIT ?");
    select.bind(1, qint64(limit));
    while (select.step() == SQLITE_ROW)
        jobs << read(select);
    return jobs;
}

QList<LabelJob> LabelQueue::inState(LabelJob::State state) {
    const QMutexLocker guard(&lock);
    QList<LabelJob> jobs;
    if (!db)
        return jobs;
    Statement select(db, QByteArray("SELECT ") + Columns + " FROM labelJobs WHERE state = ? ORDER BY id");
    select.bind(1, QString::fromLatin1(word(state)));
    while (select.step() == SQLITE_ROW)
        jobs << read(select);
    return jobs;
}

std::optional<LabelJob> LabelQueue::next() {
    const QMutexLocker guard(&lock);
    if (!db)
        return std::nullopt;
    // Failed jobs with mayHavePrinted set are left out, and the lowest id wins among the rest. For
    // example, with waiting job 7 and retryable failed job 5, job 5 goes first.
    Statement select(db, QByteArray("SELECT ") + Columns +
                             " FROM labelJobs WHERE state = 'waiting' OR (state = 'failed' AND "
                             "mayHavePrinted = 0) ORDER BY id LIMIT 1");
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return read(select);
}

int LabelQueue::count(LabelJob::State state) {
    const QMutexLocker guard(&lock);
    if (!db)
        return 0;
    Statement select(db, "SELECT COUNT(*) FROM labelJobs WHERE state = ?");
    select.bind(1, QString::fromLatin1(word(state)));
    return select.step() == SQLITE_ROW ? int(select.integer(0)) : 0;
}

bool LabelQueue::setState(qint64 id, LabelJob::State state, const QString& reason, bool mayHavePrinted) {
    const QMutexLocker guard(&lock);
    if (!db)
        return false;
    Statement update(db, "UPDATE labelJobs SET state = ?, reason = ?, mayHavePrinted = ? WHERE id = ?");
    update.bind(1, QString::fromLatin1(word(state)))
        .bind(2, reason)
        .bind(3, qint64(mayHavePrinted))
        .bind(4, id);
    // sqlite3_changes is 1 only when a row with this id exists, so an unknown id gives false. The
    // reason is replaced even by an empty string, which clears an old remark.
    return update.step() == SQLITE_DONE && sqlite3_changes(db) == 1;
}

bool LabelQueue::setCupsJob(qint64 id, int cupsJob) {
    const QMutexLocker guard(&lock);
    if (!db)
        return false;
    Statement update(db, "UPDATE labelJobs SET cupsJob = ? WHERE id = ?");
    update.bind(1, qint64(cupsJob)).bind(2, id);
    return update.step() == SQLITE_DONE;
}

bool LabelQueue::claim(qint64 id) {
    const QMutexLocker guard(&lock);
    if (!db)
        return false;
    // The state check and the change are one statement. A job the operator cancelled or held after
    // next() read it stays untouched and claim returns false; so does a job already Sending.
    Statement update(db, "UPDATE labelJobs SET state = 'sending', lastTry = ? WHERE id = ? AND state IN "
                         "('waiting', 'failed')");
    update.bind(1, now()).bind(2, id);
    return update.step() == SQLITE_DONE && sqlite3_changes(db) == 1;
}

void LabelQueue::remove(qint64 id) {
    const QMutexLocker guard(&lock);
    if (!db)
        return;
    Statement del(db, "DELETE FROM labelJobs WHERE id = ?");
    del.bind(1, id);
    del.step();
}

// Takes no lock itself: setState and remove each take it. QMutex is not recursive, so holding it
// here would deadlock.
void LabelQueue::release(qint64 id, bool itemStored) {
    if (itemStored)
        setState(id, LabelJob::State::Waiting);
    else
        remove(id);
}

void LabelQueue::recoverHeld(OperationsData& data) {
    for (const LabelJob& held : inState(LabelJob::State::Held)) {
        // The item's own barcode tells it apart from another item that took its number after a rollback.
        const auto stored = held.kind == QLatin1String("item") ? data.GetPrintParams(held.subject)
                                                               : std::optional<ItemPrintFields>();
        // Only jobs of kind "item" are looked up. A held job of any other kind finds no stored
        // item and is removed.
        release(held.id, stored && stored->sPrintBarCode == held.barcode);
    }
}

void LabelQueue::forgetFinished(int days) {
    const QMutexLocker guard(&lock);
    if (!db)
        return;
    // Jobs still held, waiting, sending or failed are kept whatever their age. The cutoff is
    // formatted like now(), and made is compared with it as text.
    Statement del(db, "DELETE FROM labelJobs WHERE state IN ('sent', 'confirmed', 'cancelled') AND made < ?");
    del.bind(1, QDateTime::currentDateTime().addDays(-days).toString(Qt::ISODateWithMs));
    del.step();
}

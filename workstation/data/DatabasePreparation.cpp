#include "DatabasePreparation.h"

#include "DbError.h"
#include "SqliteDatabase.h"

#include <QFile>
#include <QHash>
#include <QSysInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace DatabasePreparation {
namespace {

struct SchemaObject {
    const char* type;
    const char* name;
    const char* sql;
};

// Every packing step asks for the largest running number of one good in one container, or outside
// containers (container 0); the index answers it from its last entry. Its first column also serves the
// live totals, closing, the contents list and moving loose items, which ask for one container's items.
// The journal lists the operations written within a period; the container list the containers opened
// within one.
const SchemaObject indexes[] = {
    {"index", "idxOperationsAcctGoodNumer",
     "CREATE INDEX idxOperationsAcctGoodNumer ON tblOperations (fAcct, fGoodId, fOperType, fNumer2)"},
    {"index", "idxOperationsUserRealTime",
     "CREATE INDEX idxOperationsUserRealTime ON tblOperations (fUserRealTime)"},
    {"index", "idxBoxDateTime", "CREATE INDEX idxBoxDateTime ON tblBox (fDateTime)"},
};

// Indexes of earlier layouts that a wider one above replaces.
const char* const obsoleteIndexes[] = {"idxOperationsAcctGood"};

// The live totals of each operator's items of each good outside containers (fAcct 0, type 8), as the
// packing page shows them in the mode without containers. The sums are whole millionths of a kilogram
// and whole kopecks, so adding and taking away items leaves no rounding behind: the totals read the
// same as summing the items afresh. Plain syntax only (no upsert, no partial index), so that any engine
// a workstation of this file may run can read the schema and run the triggers.
#define LOOSE_ITEM(row) "(" row ".fAcct = 0 AND " row ".fOperType = 8 AND " row ".fUserId IS NOT NULL)"
#define ADD_ITEM(sign, row)                                                                                  \
    "UPDATE tblLooseTotals SET fCount = fCount " sign " 1, fQttyMicro = fQttyMicro " sign " CAST(round(" row \
    ".fQtty * 1000000) AS INTEGER), fGrossMicro = fGrossMicro " sign " CAST(round((" row ".fQtty + " row     \
    ".fTara) * 1000000) AS INTEGER), fCostKop = fCostKop " sign " CAST(round(round(" row ".fQtty * " row     \
    ".fPriceOut, 2) * 100) AS INTEGER) WHERE fGoodId = " row ".fGoodId AND fUserId = " row ".fUserId"
#define MAKE_ROW(row)                                                                                        \
    "INSERT OR IGNORE INTO tblLooseTotals (fGoodId, fUserId) SELECT " row ".fGoodId, " row                   \
    ".fUserId WHERE " LOOSE_ITEM(row)

const SchemaObject looseTotals[] = {
    {"table", "tblLooseTotals",
     "CREATE TABLE tblLooseTotals (fGoodId integer NOT NULL, fUserId integer NOT NULL, fCount integer NOT "
     "NULL DEFAULT 0, fQttyMicro integer NOT NULL DEFAULT 0, fGrossMicro integer NOT NULL DEFAULT 0, "
     "fCostKop integer NOT NULL DEFAULT 0, PRIMARY KEY (fGoodId, fUserId))"},
    {"trigger", "trgLooseTotalsInsert",
     "CREATE TRIGGER trgLooseTotalsInsert AFTER INSERT ON tblOperations WHEN " LOOSE_ITEM(
         "NEW") " BEGIN " MAKE_ROW("NEW") "; " ADD_ITEM("+", "NEW") "; END"},
    {"trigger", "trgLooseTotalsDelete",
     "CREATE TRIGGER trgLooseTotalsDelete AFTER DELETE ON tblOperations WHEN " LOOSE_ITEM(
         "OLD") " BEGIN " ADD_ITEM("-", "OLD") "; END"},
    {"trigger", "trgLooseTotalsUpdate",
     "CREATE TRIGGER trgLooseTotalsUpdate AFTER UPDATE OF fAcct, fGoodId, fUserId, fOperType, fQtty, fTara, "
     "fPriceOut ON tblOperations BEGIN " ADD_ITEM("-", "OLD") " AND " LOOSE_ITEM("OLD") "; " MAKE_ROW(
         "NEW") "; " ADD_ITEM("+", "NEW") " AND " LOOSE_ITEM("NEW") "; END"},
};

const char* const fillLooseTotals =
    "INSERT INTO tblLooseTotals (fGoodId, fUserId, fCount, fQttyMicro, fGrossMicro, fCostKop) SELECT "
    "fGoodId, "
    "fUserId, COUNT(*), SUM(CAST(round(fQtty * 1000000) AS INTEGER)), SUM(CAST(round((fQtty + fTara) * "
    "1000000) AS INTEGER)), SUM(CAST(round(round(fQtty * fPriceOut, 2) * 100) AS INTEGER)) FROM "
    "tblOperations WHERE fAcct = 0 AND fOperType = 8 AND fUserId IS NOT NULL GROUP BY fGoodId, fUserId";

#undef LOOSE_ITEM
#undef ADD_ITEM
#undef MAKE_ROW

// The schema texts of the objects of ours the file holds, by name.
QHash<QString, QString> presentObjects(SqlDatabase& db) {
    const QueryResult rows =
        db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN ('index', 'table', "
                                "'trigger') AND (name LIKE 'idx%' "
                                "OR name LIKE 'trgLooseTotals%' OR name = 'tblLooseTotals')"));
    QHash<QString, QString> present;
    for (int r = 0; r < rows.rowCount(); ++r)
        present.insert(rows.value(r, 0), rows.value(r, 1));
    return present;
}

bool totalsAsMade(const QHash<QString, QString>& present) {
    for (const SchemaObject& object : looseTotals) {
        if (present.value(QString::fromLatin1(object.name)) != QString::fromLatin1(object.sql))
            return false;
    }
    return true;
}

bool somethingToDo(const QHash<QString, QString>& present) {
    for (const SchemaObject& index : indexes) {
        if (!present.contains(QString::fromLatin1(index.name)))
            return true;
    }
    for (const char* obsolete : obsoleteIndexes) {
        if (present.contains(QString::fromLatin1(obsolete)))
            return true;
    }
    return !totalsAsMade(present);
}

// "<beat> <percent> <host>" beside the database while it is prepared; the beat changes every second, so
// that a marker left by a workstation that died is told from a live one. A thread of its own keeps it
// beating while the engine is busy in one long statement or in the commit.
class PreparingMarker {
public:
    explicit PreparingMarker(const QString& databasePath)
        : file(SqliteDatabase::preparingMarkerPath(databasePath))
        , host(QSysInfo::machineHostName()) {
        write(0);
        beater = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            for (qint64 beat = 1; !done.wait_for(lock, std::chrono::seconds(1), [this] { return stop; });
                 ++beat)
                write(beat);
        });
    }
    ~PreparingMarker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        done.notify_one();
        beater.join();
        QFile::remove(file);
    }
    PreparingMarker(const PreparingMarker&) = delete;
    PreparingMarker& operator=(const PreparingMarker&) = delete;

    std::atomic<int> percent{0};

private:
    void write(qint64 beat) {
        // A folder that takes no new file takes no index either; the preparation fails on its own then.
        QFile marker(file);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            marker.write(QStringLiteral("%1 %2 %3\n").arg(beat).arg(percent.load()).arg(host).toUtf8());
    }

    QString file;
    QString host;
    std::mutex mutex;
    std::condition_variable done;
    bool stop = false;
    std::thread beater;
};

qint64 largestId(SqlDatabase& db, const QString& table) {
    return db.query(QStringLiteral("SELECT MAX(fId) FROM %1").arg(table)).value(0, 0).toLongLong();
}

// The share of the work each statement is expected to take, from the rows it reads and the engine steps
// a row costs it, so the percentage moves evenly through statements of unequal length.
struct Step {
    QString sql;
    double weight;
};

} // namespace

bool needed(SqlDatabase& db) {
    return somethingToDo(presentObjects(db));
}

bool looseTotalsKept(SqlDatabase& db) {
    return totalsAsMade(presentObjects(db));
}

void run(SqliteDatabase& db, const std::function<void(int percent)>& progress) {
    PreparingMarker marker(db.path());
    Transaction transaction(db);
    // Another workstation may have done it while this one waited for the lock.
    const QHash<QString, QString> present = presentObjects(db);
    if (!somethingToDo(present))
        return;

    // Engine steps per row, measured on files of a million items: an index costs about 20 a row, the
    // totals about 10 a loose item.
    const double items = double(largestId(db, QStringLiteral("tblOperations")));
    const double boxes = double(largestId(db, QStringLiteral("tblBox")));
    std::vector<Step> steps;
    for (const SchemaObject& index : indexes) {
        if (!present.contains(QString::fromLatin1(index.name)))
            steps.push_back({QString::fromLatin1(index.sql),
                             20 * (QByteArray(index.sql).contains("tblBox ") ? boxes : items)});
    }
    for (const char* obsolete : obsoleteIndexes) {
        if (present.contains(QString::fromLatin1(obsolete)))
            steps.push_back({QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(obsolete)), 1});
    }
    if (!totalsAsMade(present)) {
        for (const SchemaObject& object : looseTotals) {
            if (present.contains(QString::fromLatin1(object.name)))
                steps.push_back({QStringLiteral("DROP %1 %2")
                                     .arg(QString::fromLatin1(object.type), QString::fromLatin1(object.name)),
                                 1});
        }
        steps.push_back({QString::fromLatin1(looseTotals[0].sql), 1});
        steps.push_back({QString::fromLatin1(fillLooseTotals), 10 * items});
        for (size_t t = 1; t < std::size(looseTotals); ++t)
            steps.push_back({QString::fromLatin1(looseTotals[t].sql), 1});
    }
    double total = 0;
    for (const Step& step : steps)
        total += step.weight;

    // The handler is called every million engine steps.
    constexpr double StepsPerCall = 1e6;
    double done = 0;
    double within = 0;
    double stepWeight = 0;
    int shown = -1;
    const auto tell = [&] {
        const int percent =
            total > 0 ? int(std::min(99.0, (done + std::min(within, stepWeight)) * 100 / total)) : 0;
        if (percent == shown)
            return;
        shown = percent;
        marker.percent = percent;
        if (progress)
            progress(percent);
    };
    db.setProgressHandler([&] {
        within += StepsPerCall;
        tell();
        return true;
    });
    struct HandlerOff {
        SqlDatabase& db;
        ~HandlerOff() { db.setProgressHandler({}); }
    } handlerOff{db};
    tell();
    for (const Step& step : steps) {
        within = 0;
        stepWeight = step.weight;
        db.exec(step.sql);
        done += step.weight;
        tell();
    }
    transaction.commit();
    if (progress)
        progress(100);
}

void removeAll(SqlDatabase& db) {
    const QHash<QString, QString> present = presentObjects(db);
    Transaction transaction(db);
    for (const SchemaObject& object : looseTotals) {
        if (present.contains(QString::fromLatin1(object.name)))
            db.exec(QStringLiteral("DROP %1 %2")
                        .arg(QString::fromLatin1(object.type), QString::fromLatin1(object.name)));
    }
    for (auto it = present.begin(); it != present.end(); ++it) {
        if (it.key().startsWith(QStringLiteral("idx")))
            db.exec(QStringLiteral("DROP INDEX %1").arg(it.key()));
    }
    transaction.commit();
}

} // namespace DatabasePreparation

#include "SqlDialect.h"

#include "SqlDatabase.h"

namespace {

const QString summaryColumns = QStringLiteral(
    "SELECT COUNT(t1.fId) as fCount, round(SUM(t1.fQtty), 3) as Qtty, t0.fTara AS fTara, (t0.fTara + "
    "round(SUM(t1.fQtty), 3)) AS fGross,  round(SUM(round((t1.fQtty * t1.fPriceOut), 2)),2) AS fCostOut , "
    "t2.fBoxName, t2.fBoxDec, t2.fEtiketka, t0.fDateTime, t0.fDateClose, T3.fLogin as fOperator, "
    "t0.fBarCode AS fBarCodeBox, t0.fBoxDesc as fBoxGoodName FROM tblOperations t1  LEFT JOIN tblBox t0 "
    "ON t0.fId = t1.fAcct LEFT JOIN tblBoxName t2 ON t2.fId = t0.fNameId LEFT JOIN tblUsers t3 ON t3.fId "
    "= t0.fUserId WHERE (t1.fAcct = ?) AND (t1.fOperType=8)");

class SqliteDialect final : public SqlDialect {
public:
    const QVector<TableSchema>& tables() const override { return databaseTables(); }
    QStringList schemaPreamble() const override { return {}; }
    // The file's indexes come with the preparation on open, which also serves files made elsewhere.
    QStringList schemaAfterTables() const override { return {}; }
    QString looseTotalsKept() const override { return {}; }
    QStringList keyNumberingAfterRows() const override { return {}; }
    QString signInFailuresTable() const override {
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS tblSignInFailures (fUserId integer PRIMARY KEY NOT NULL, "
            "fFailures integer NOT NULL, fLastFailure integer NOT NULL)");
    }
    QString tableCount() const override { return QStringLiteral("SELECT count(*) FROM sqlite_master"); }
    bool preparesOnOpen() const override { return true; }
    // The transaction holds the file's write lock from its start.
    QString scopeLock() const override { return {}; }
    // Every station reads the file's change counter itself.
    QString announceWrite() const override { return {}; }
    // The engine reads the container's own columns beside the sums without grouping by them.
    QString containerSummary() const override { return summaryColumns + u';'; }
    // Cutting a real to an integer drops its fraction here.
    QString wholePart(const QString& expression) const override {
        return QStringLiteral("CAST((%1) AS INTEGER)").arg(expression);
    }
    // The engine sorts in its page cache, which grows as it needs.
    QString roomForGrouping() const override { return {}; }
};

class PostgresDialect final : public SqlDialect {
public:
    const QVector<TableSchema>& tables() const override { return serverTables(); }
    QStringList schemaPreamble() const override { return serverSchemaPreamble(); }
    QStringList schemaAfterTables() const override { return serverSchemaAfterTables(); }
    QString looseTotalsKept() const override { return serverKeepsLooseTotals(); }
    // An identity column goes on counting from its sequence, whatever keys were written past it.
    QStringList keyNumberingAfterRows() const override {
        QStringList statements;
        for (const TableSchema& table : tables()) {
            if (table.createStatement.contains(QLatin1String("IDENTITY")))
                statements << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'fid'), "
                                             "COALESCE(MAX(fId), 0) + 1, false) FROM %1")
                                  .arg(table.name.toLower());
        }
        return statements;
    }
    QString tableCount() const override {
        return QStringLiteral(
            "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    }
    QString signInFailuresTable() const override {
        return QStringLiteral("CREATE TABLE IF NOT EXISTS tblSignInFailures (fUserId bigint PRIMARY KEY, "
                              "fFailures bigint NOT NULL, fLastFailure bigint NOT NULL)");
    }
    bool preparesOnOpen() const override { return false; }
    // Stations lock only the scope they number in, so packing into different containers or goods runs
    // side by side. The lock is the transaction's and ends with it, also when the connection is lost.
    QString scopeLock() const override { return QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"); }
    // A notification is delivered when its transaction commits and never when it rolls back; a function
    // call rather than NOTIFY, so the statement is prepared like every other.
    QString announceWrite() const override {
        return QStringLiteral("SELECT pg_notify('%1', '')").arg(QLatin1String(writeChannel));
    }
    // Columns beside sums must be grouped by; the keys of their rows make them one group.
    QString containerSummary() const override {
        return summaryColumns + QStringLiteral(" GROUP BY t0.fId, t2.fId, t3.fId");
    }
    // A cast to an integer rounds here, so the fraction is dropped first.
    QString wholePart(const QString& expression) const override {
        return QStringLiteral("CAST(floor(%1) AS bigint)").arg(expression);
    }
    // The server's default working memory (4 MB) holds about 40,000 groups of sums; past it the grouping
    // is done again in batches through temporary files, which costs a month's summary a quarter more. The
    // setting lasts for the connection, which only the summaries use.
    QString roomForGrouping() const override {
        return QStringLiteral("SELECT set_config('work_mem', '64MB', false)");
    }
};

} // namespace

const SqlDialect& sqliteDialect() {
    static const SqliteDialect dialect;
    return dialect;
}

const SqlDialect& postgresDialect() {
    static const PostgresDialect dialect;
    return dialect;
}

void lockNumberedScope(SqlDatabase& db, qint64 container, qint64 good) {
    const QString lock = db.dialect().scopeLock();
    if (lock.isEmpty())
        return;
    const SqlDialect::Scope scope =
        container != 0 ? SqlDialect::Scope::Container : SqlDialect::Scope::LooseGood;
    db.exec(lock, {qint64(scope), container != 0 ? container : good});
}

void announceWrite(SqlDatabase& db) {
    const QString announcement = db.dialect().announceWrite();
    if (!announcement.isEmpty())
        db.exec(announcement);
}

void numberKeysPastRows(SqlDatabase& db) {
    for (const QString& statement : db.dialect().keyNumberingAfterRows())
        db.exec(statement);
}

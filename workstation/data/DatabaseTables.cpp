#include "DatabaseTables.h"

#include "DatabaseSchema.h"
#include "DbError.h"
#include "PasswordDigest.h"
#include "SqlDatabase.h"
#include "SqlDialect.h"
#include "SqliteDatabase.h"
#include "UserRights.h"

#include <QSet>

#include <functional>

namespace {

void insertAll(SqlDatabase& db, const QString& sql, const QVector<SqlParams>& rows) {
    // A table's seed rows go in together; inside a caller's transaction they are part of it.
    const bool own = !db.inTransaction();
    if (own)
        db.begin();
    try {
        for (const SqlParams& row : rows)
            db.exec(sql, row);
    } catch (...) {
        if (own)
            db.rollback();
        throw;
    }
    if (own)
        db.commit();
}

void seedTable(SqlDatabase& db, const QString& table, bool skipOptionalSeeds) {
    if (table == "tblOperTypes") {
        const char* names[] = {"Продажа",        "Возврат",   "Перемещение в",
                               "Перемещение из", "Приход",    "Производство из",
                               "Производство в", "Фасовка в", "Фасовка из"};
        QVector<SqlParams> rows;
        for (qint64 id = 1; id <= 9; ++id)
            rows.push_back({id, QString::fromUtf8(names[id - 1])});
        insertAll(db, "INSERT INTO tblOperTypes (fId, fName) VALUES (?, ?);", rows);
    } else if (table == "tblSettings") {
        insertAll(db, "INSERT INTO tblSettings (fParamName, fParamValue) VALUES (?, ?);",
                  {{QString("VersionDB"), QString::number(currentDbVersion)}});
    } else if (skipOptionalSeeds) {
        return;
    } else if (table == "tblBoxName") {
        insertAll(db, "INSERT INTO tblBoxName (fBoxName, fBoxDec, fEtiketka) VALUES (?, ?, ?);",
                  {{QString("Служебный контейнер"), QString("Создан автоматически"),
                    QString("box-format-60x40.fr3")}});
    } else if (table == "tblGoodName") {
        insertAll(db,
                  "INSERT INTO tblGoodName (fCode, fVesCode, fName, fPrice, fDateExpire, fTara, fFormatBC, "
                  "fTypeBC, fEtiketka, fDesc1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                  {{QString("1"), QString("1"), QString("Служебный Товар"), qint64(25), qint64(10), 0.010,
                    QString("23CCCCCWWWWW"), qint64(0), QString("good-format-60x40.fr3"),
                    QString("Вы можете переименовать \"Служебный товар\". Он создан автоматически вместе с "
                            "созданием базы данных.")}});
    } else if (table == "tblUsers") {
        insertAll(db, "INSERT INTO tblUsers (fLogin, fFullName, fPass, fRights) VALUES (?, ?, ?, ?);",
                  {{QString("Admin"), QString("Системный пользователь"), PasswordDigest::make(QString()),
                    qint64(UserRights::AllRights)}});
    } else if (table == "tblObjects") {
        insertAll(db, "INSERT INTO tblObjects (fName, fDesc) VALUES (?, ?);",
                  {{QString("Основной склад"), QString()}});
    }
}

// Copies the named columns of a table's rows that are wanted (all without a filter), in key order.
void copyRows(SqlDatabase& source, SqlDatabase& target, const QString& table, const QString& columns,
              const std::function<bool(const RawRow&)>& wanted = {}) {
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns, QStringLiteral("?,").repeated(columns.count(u',')) + u'?');
    source.forEachRow(QStringLiteral("SELECT %1 FROM %2 ORDER BY fId").arg(columns, table), {},
                      [&](const RawRow& row) {
                          if (wanted && !wanted(row))
                              return;
                          SqlParams values;
                          for (int c = 0; c < row.columnCount(); ++c)
                              values.push_back(row.value(c));
                          target.exec(insert, values);
                      });
}

struct Catalogue {
    QString table;
    QString columns;
};

// The catalogues in the order they are copied, with the columns that go. Objects come last and keep
// their numbers (the first column); the others get new ones.
QVector<Catalogue> catalogues(int sourceVersion) {
    // The automatic numbering kind came with version 7; older goods get its default.
    const QString goods =
        QStringLiteral("fCode,fVesCode,fName,fDesc,fPrice,fTara,fDateTime,fDateExpire,fType,"
                       "fFormatBC,fFormatBC2,fTypeBC,fTypeBC2,fEtiketka,fEtiketka2,fShow,"
                       "fBoxIdDef,fDesc1,fDesc2,fDesc3,fDesc4,fDesc5,fDesc6,fDesc7,fDesc8,"
                       "fDesc9,fDesc10") +
        (sourceVersion >= currentDbVersion ? QStringLiteral(",fANumType") : QString());
    return {
        {QStringLiteral("tblGoodName"), goods},
        {QStringLiteral("tblUsers"), QStringLiteral("fLogin,fFullName,fPass,fRights")},
        {QStringLiteral("tblBoxName"), QStringLiteral("fBoxName,fBoxDec,fEtiketka,fFormatBC,fTypeBC,fTara")},
        {QStringLiteral("tblObjects"), QStringLiteral("fId,fName,fDesc")}};
}

} // namespace

namespace DatabaseTables {

void createMissing(SqlDatabase& db, bool skipOptionalSeeds) {
    const SqlDialect& dialect = db.dialect();
    for (const QString& statement : dialect.schemaPreamble())
        db.exec(statement);
    for (const TableSchema& table : dialect.tables()) {
        if (db.tableExists(table.name))
            continue;
        db.exec(table.createStatement);
        seedTable(db, table.name, skipOptionalSeeds);
    }
    for (const QString& statement : dialect.schemaAfterTables())
        db.exec(statement);
}

int version(SqlDatabase& db) {
    QueryResult result;
    try {
        result =
            db.query("SELECT fParamValue  FROM tblSettings  WHERE fParamName = ?", {QString("VersionDB")});
    } catch (const DbError& error) {
        // A file with no table at all (an empty file, or a path that did not exist) is no database yet;
        // the operator learns that and what to do, and the file stays as it is until a database is
        // created there.
        if (error.cause() == DbError::Cause::Other && db.isOpen() &&
            db.query(db.dialect().tableCount()).value(0, 0) == QLatin1String("0"))
            throw DbError(error.text(), DbError::Cause::EmptyFile);
        throw;
    }
    if (result.isEmpty())
        return 0;
    const QString text = result.value(0, 0);
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Версия базы данных \"%1\" не является целым числом.").arg(text));
    return number;
}

void copyCatalogues(SqlDatabase& source, SqlDatabase& target) {
    const QVector<Catalogue> copied = catalogues(version(source));
    Transaction transaction(target);
    createMissing(target, true);
    // Objects keep their numbers, so a number the target has already (every database has object 1) would
    // stop the whole copy; the target's own object of that number stays.
    QSet<qint64> objectsThere;
    target.forEachRow(QStringLiteral("SELECT fId FROM tblObjects"), {},
                      [&](const RawRow& row) { objectsThere.insert(row.integer(0)); });
    for (const Catalogue& catalogue : copied) {
        if (catalogue.table == u"tblObjects")
            copyRows(source, target, catalogue.table, catalogue.columns,
                     [&](const RawRow& row) { return !objectsThere.contains(row.integer(0)); });
        else
            copyRows(source, target, catalogue.table, catalogue.columns);
    }
    numberKeysPastRows(target);
    transaction.commit();
}

void copyCatalogues(const QString& sourceFile, int sourceVersion, SqliteDatabase& target) {
    target.attach(sourceFile, QStringLiteral("old"));
    Transaction transaction(target);
    createMissing(target, true);
    for (const Catalogue& catalogue : catalogues(sourceVersion)) {
        QString copy = QStringLiteral("INSERT INTO main.%1 (%2)SELECT %2  FROM old.%1")
                           .arg(catalogue.table, catalogue.columns);
        if (catalogue.table == u"tblObjects")
            copy += QStringLiteral(" WHERE fId NOT IN (SELECT fId FROM main.tblObjects)");
        target.exec(copy);
    }
    transaction.commit();
}

} // namespace DatabaseTables

#include "TTSqlBD.h"

#include "DatabasePreparation.h"
#include "DatabaseSchema.h"
#include "DbError.h"
#include "PasswordDigest.h"
#include "SqlDialect.h"
#include "SqliteDatabase.h"
#include "UserRights.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

void seedTable(SqlDatabase& db, const QString& table, bool skipOptionalSeeds) {
    const auto insertAll = [&db](const QString& sql, const QVector<SqlParams>& rows) {
        Transaction t(db);
        for (const SqlParams& row : rows)
            db.exec(sql, row);
        t.commit();
    };
    if (table == "tblOperTypes") {
        const char* names[] = {"Продажа",        "Возврат",   "Перемещение в",
                               "Перемещение из", "Приход",    "Производство из",
                               "Производство в", "Фасовка в", "Фасовка из"};
        QVector<SqlParams> rows;
        for (qint64 id = 1; id <= 9; ++id)
            rows.push_back({id, QString::fromUtf8(names[id - 1])});
        insertAll("INSERT INTO tblOperTypes (fId, fName) VALUES (?, ?);", rows);
    } else if (table == "tblSettings") {
        insertAll("INSERT INTO tblSettings (fParamName, fParamValue) VALUES (?, ?);",
                  {{QString("VersionDB"), QString::number(currentDbVersion)}});
    } else if (skipOptionalSeeds) {
        return;
    } else if (table == "tblBoxName") {
        insertAll("INSERT INTO tblBoxName (fBoxName, fBoxDec, fEtiketka) VALUES (?, ?, ?);",
                  {{QString("Служебный контейнер"), QString("Создан автоматически"),
                    QString("box-format-60x40.fr3")}});
    } else if (table == "tblGoodName") {
        insertAll("INSERT INTO tblGoodName (fCode, fVesCode, fName, fPrice, fDateExpire, fTara, fFormatBC, "
                  "fTypeBC, "
                  "fEtiketka, fDesc1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                  {{QString("1"), QString("1"), QString("Служебный Товар"), qint64(25), qint64(10), 0.010,
                    QString("23CCCCCWWWWW"), qint64(0), QString("good-format-60x40.fr3"),
                    QString("Вы можете переименовать \"Служебный товар\". Он создан автоматически вместе с "
                            "созданием базы данных.")}});
    } else if (table == "tblUsers") {
        insertAll("INSERT INTO tblUsers (fLogin, fFullName, fPass, fRights) VALUES (?, ?, ?, ?);",
                  {{QString("Admin"), QString("Системный пользователь"), PasswordDigest::make(QString()),
                    qint64(UserRights::AllRights)}});
    } else if (table == "tblObjects") {
        insertAll("INSERT INTO tblObjects (fName, fDesc) VALUES (?, ?);",
                  {{QString("Основной склад"), QString()}});
    }
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const char* goodsColumns =
    "fCode,fVesCode,fName,fDesc,fPrice,fTara,fDateTime,fDateExpire,fType,fFormatBC,"
    "fFormatBC2,fTypeBC,fTypeBC2,fEtiketka,fEtiketka2,fShow,fBoxIdDef,fDesc1,fDesc2,fDesc3,"
    "fDesc4,fDesc5,fDesc6,fDesc7,fDesc8,fDesc9,fDesc10";

} // namespace

TTSqlBD::TTSqlBD()
    : DbSession()
    , GoodsData(sharedSession())
    , ContainerData(sharedSession())
    , OperationsData(sharedSession())
    , UsersData(sharedSession()) {}

TTSqlBD::~TTSqlBD() = default;

void TTSqlBD::setHost(DataStoreHost* dataStoreHost) {
    host = dataStoreHost;
}

int TTSqlBD::OpenBD(const QString& sName) {
    const Place previous = activePlace();
    db.close();
    looseTotalsKept = false;
    pathToDb = sName;
    if (host)
        host->writeDbPath(sName);
    try {
        db.open(sName);
        // The engine opens any file; reading its table list tells a database from another file.
        db.tableExists(QStringLiteral("tblSettings"));
    } catch (...) {
        returnTo(previous);
        throw;
    }
    prepareForWork();
    return 0;
}

void TTSqlBD::returnTo(const Place& previous, const QString& madeFile) {
    db.close();
    // A file the failed operation made goes again; one that was there keeps what it had.
    if (!madeFile.isEmpty())
        QFile::remove(madeFile);
    pathToDb = previous.name;
    looseTotalsKept = false;
    if (previous.name.isEmpty())
        return;
    try {
        if (previous.server) {
            db.openServer(previous.name, engineSettings.statementTimeoutSeconds);
            looseTotalsKept = serverKeepsLooseTotals();
            return;
        }
        db.open(previous.name);
        looseTotalsKept = DatabasePreparation::looseTotalsKept(db);
    } catch (const DbError&) {
        // The original failure is the one to report; now no database is active.
        db.close();
        pathToDb.clear();
        return;
    }
    if (host)
        host->writeDbPath(previous.name);
}

int TTSqlBD::OpenServer(const QString& connectionString) {
    db.openServer(connectionString, engineSettings.statementTimeoutSeconds);
    pathToDb = connectionString;
    looseTotalsKept = serverKeepsLooseTotals();
    return 0;
}

bool TTSqlBD::serverKeepsLooseTotals() {
    // The server's indexes and totals come with its schema: nothing is prepared when it is opened.
    try {
        return db.query(db.dialect().looseTotalsKept()).value(0, 0) != u"0";
    } catch (const DbError&) {
        return false;
    }
}

void TTSqlBD::prepareForWork() {
    looseTotalsKept = false;
    if (!db.dialect().preparesOnOpen())
        return;
    // Only a database we work on: an outdated or foreign file stays untouched. What the preparation adds
    // only speeds reading up, so a file that is locked or read-only just goes without it.
    try {
        if (!db.tableExists("tblSettings") || !db.tableExists("tblOperations") || !db.tableExists("tblBox") ||
            getVersionDB() != currentDbVersion)
            return;
        if (DatabasePreparation::needed(db)) {
            const QString path = pathToDb;
            const DataStoreHost::PreparationWork work = [path](const std::function<void(int)>& progress) {
                SqliteDatabase worker;
                worker.open(path);
                DatabasePreparation::run(worker, progress);
            };
            if (host)
                host->prepareDatabase(work);
            else
                work({});
        }
        looseTotalsKept = DatabasePreparation::looseTotalsKept(db);
    } catch (const DbError&) {
    }
}

int TTSqlBD::CreateClearBD(const QString& sName) {
    if (IsServer() && (sName.isEmpty() || sName == pathToDb)) {
        CreateTablesIfMissing(false);
        looseTotalsKept = serverKeepsLooseTotals();
        return 0;
    }
    const Place previous = activePlace();
    const bool existed = QFileInfo::exists(sName);
    db.close();
    looseTotalsKept = false;
    pathToDb = sName;
    try {
        db.open(sName);
        if (host)
            host->writeDbPath(sName);
        CreateTablesIfMissing(false);
    } catch (...) {
        returnTo(previous, existed ? QString() : sName);
        throw;
    }
    prepareForWork();
    return 0;
}

int TTSqlBD::CreateClearBDWithNomenklatures(const QString& sName) {
    const QString oldPath = db.path();
    if (IsServer())
        throw DbError(
            QStringLiteral("Копия базы с номенклатурой делается из файла базы данных, а открыта база "
                           "на сервере."));
    if (sameFile(sName, oldPath))
        throw DbError(
            QStringLiteral("Нельзя создать новую базу данных в файле \"%1\": это файл открытой базы "
                           "данных. Выберите другое имя файла.")
                .arg(sName));
    const int oldVersion = getVersionDB();
    const bool targetExisted = QFileInfo::exists(sName);
    try {
        db.close();
        db.open(sName);
        CreateTablesIfMissing(true);
        db.attach(oldPath, "old");
        // One transaction, so a failed copy does not leave half the catalogues in the target.
        Transaction t(db);
        const QString goods = QString::fromLatin1(goodsColumns) +
                              (oldVersion >= currentDbVersion ? QStringLiteral(", fANumType") : QString());
        db.exec(
            QStringLiteral("INSERT INTO main.tblGoodName (%1)SELECT %1  FROM old.tblGoodName").arg(goods));
        db.exec("INSERT INTO main.tblUsers (fLogin,fFullName,fPass,fRights)"
                "SELECT fLogin,fFullName,fPass,fRights  FROM old.tblUsers");
        db.exec("INSERT INTO main.tblBoxName (fBoxName,fBoxDec,fEtiketka,fFormatBC,fTypeBC,fTara)"
                "SELECT fBoxName,fBoxDec,fEtiketka,fFormatBC,fTypeBC,fTara  FROM old.tblBoxName");
        // Objects keep their numbers, so a target that has objects already (every database has object 1)
        // would stop the whole copy at a duplicate number; the target's own object of that number stays.
        db.exec(
            "INSERT INTO main.tblObjects (fId,fName,fDesc)"
            "SELECT fId,fName,fDesc FROM old.tblObjects WHERE fId NOT IN (SELECT fId FROM main.tblObjects)");
        t.commit();
    } catch (...) {
        returnTo({oldPath, false}, targetExisted ? QString() : sName);
        throw;
    }
    pathToDb = sName;
    OpenBD(sName);
    if (host)
        host->writeDbPath(sName);
    return 0;
}

int TTSqlBD::getVersionDB() {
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
    const int version = text.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Версия базы данных \"%1\" не является целым числом.").arg(text));
    return version;
}

void TTSqlBD::CreateTablesIfMissing(bool skipOptionalSeeds) {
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

#include "TTSqlBD.h"

#include "DatabasePreparation.h"
#include "DatabaseSchema.h"
#include "DatabaseTables.h"
#include "DbError.h"
#include "PostgresDatabase.h"
#include "SqlDialect.h"
#include "SqliteDatabase.h"
#include "SqliteJournal.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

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

void TTSqlBD::OpenBD(const QString& sName) {
    const Place previous = activePlace();
    db.close();
    looseTotalsKept = false;
    pathToDb = sName;
    if (host)
        host->writeDbPath(sName);
    try {
        db.open(sName, SqliteDatabase::Creation::ExistingOnly);
        // The engine opens any file; reading its table list tells a database from another file.
        db.tableExists(QStringLiteral("tblSettings"));
    } catch (...) {
        returnTo(previous);
        throw;
    }
    prepareForWork();
}

void TTSqlBD::returnTo(const Place& previous, const QString& madeFile) {
    db.close();
    // A file the failed operation made goes again; one that was there keeps what it had.
    if (!madeFile.isEmpty())
        SqliteJournal::removeDatabaseFile(madeFile);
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
        db.open(previous.name, SqliteDatabase::Creation::ExistingOnly);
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

void TTSqlBD::OpenServer(const QString& connectionString) {
    db.openServer(connectionString, engineSettings.statementTimeoutSeconds);
    pathToDb = connectionString;
    looseTotalsKept = serverKeepsLooseTotals();
}

std::unique_ptr<SqlDatabase> TTSqlBD::openSecondConnection() const {
    // Without this check an empty path would open a private temporary database and read nothing.
    if (!IsOpen())
        throw DbError(QStringLiteral("База данных не открыта."));
    return openConnectionTo(pathToDb, IsServer());
}

std::unique_ptr<SqlDatabase> TTSqlBD::openConnectionTo(const QString& place, bool onServer) const {
    if (onServer) {
        auto server = std::make_unique<PostgresDatabase>();
        server->open(place, engineSettings.statementTimeoutSeconds);
        return server;
    }
    auto file = std::make_unique<SqliteDatabase>();
    file->setBusyTimeout(db.busyTimeout());
    file->open(place, SqliteDatabase::Creation::ExistingOnly);
    return file;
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
                worker.open(path, SqliteDatabase::Creation::ExistingOnly);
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

void TTSqlBD::CreateClearBD(const QString& sName) {
    if (IsServer() && (sName.isEmpty() || sName == pathToDb)) {
        CreateTablesIfMissing(false);
        looseTotalsKept = serverKeepsLooseTotals();
        return;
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
}

void TTSqlBD::CreateClearBDWithNomenklatures(const QString& sName) {
    if (!IsServer() && sameFile(sName, db.path()))
        throw DbError(
            QStringLiteral("Нельзя создать новую базу данных в файле \"%1\": это файл открытой базы "
                           "данных. Выберите другое имя файла.")
                .arg(sName));
    // The new file is filled through a connection of its own: the active database stays active until the
    // copy is whole, and stays so when it fails.
    const bool targetExisted = QFileInfo::exists(sName);
    try {
        SqliteDatabase target;
        target.open(sName);
        if (IsServer())
            DatabaseTables::copyCatalogues(db, target);
        else
            DatabaseTables::copyCatalogues(db.path(), getVersionDB(), target);
    } catch (...) {
        if (!targetExisted)
            SqliteJournal::removeDatabaseFile(sName);
        throw;
    }
    OpenBD(sName);
    if (host)
        host->writeDbPath(sName);
}

void TTSqlBD::CopyNomenklaturesFrom(const QString& source, bool sourceOnServer) {
    DatabaseTables::copyCatalogues(*openConnectionTo(source, sourceOnServer), db);
    if (IsServer())
        looseTotalsKept = serverKeepsLooseTotals();
    else
        prepareForWork();
}

int TTSqlBD::getVersionDB() {
    return DatabaseTables::version(db);
}

void TTSqlBD::CreateTablesIfMissing(bool skipOptionalSeeds) {
    DatabaseTables::createMissing(db, skipOptionalSeeds);
}

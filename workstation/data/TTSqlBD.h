#pragma once

#include "ContainerData.h"
#include "DbSession.h"
#include "GoodsData.h"
#include "OperationsData.h"
#include "UsersData.h"

#include <QString>

#include <memory>

// The data-access module: the window's connection to the packing database and every operation on it. The
// operation groups live in their own files; this class adds the database's life (open, create, copy
// with catalogues, version).
//
// DbSession is the first base so that it is constructed before the groups that hold a reference to it.
class TTSqlBD : protected DbSession,
                public GoodsData,
                public ContainerData,
                public OperationsData,
                public UsersData {
public:
    // No connection until a database is opened or created.
    TTSqlBD();
    // Closes the connection, rolling back an open transaction.
    ~TTSqlBD();
    TTSqlBD(const TTSqlBD&) = delete;
    TTSqlBD& operator=(const TTSqlBD&) = delete;

    // Null is allowed: then no path is recorded in the settings file and no operator is known.
    void setHost(DataStoreHost* dataStoreHost);
    // Told while a statement waits for another workstation's lock (SqlDatabase::setLockWaitObserver).
    void setLockWaitObserver(std::function<void(const LockWait&)> observer) {
        db.setLockWaitObserver(std::move(observer));
    }

    // Makes sName the active database (records it in the settings file first); creates an empty file
    // when there is none, but no tables. On failure the database open before is active again
    // (and recorded again); with none before, no database is active.
    void OpenBD(const QString& sName);
    // Opens or creates sName and adds every missing table with its seed rows. Fails as OpenBD
    // does, and removes a file it made. With a server database active and sName empty or its connection
    // string, adds them to that database instead.
    void CreateClearBD(const QString& sName);
    // Makes a database on a server active: a libpq connection string ("host=… port=… dbname=… user=…") or
    // "service=name", with the server settings given by setEngineSettings. Nothing is recorded in the
    // settings file. Throws DbError with one Russian line and the server's reason; the database open
    // before stays active then.
    void OpenServer(const QString& connectionString);
    // The engine settings for the connections made from now on: the statement timeout on a server, the
    // journal of a file.
    void setEngineSettings(const DatabaseEngineSettings& settings) {
        engineSettings = settings;
        db.setJournal(settings.journal);
    }
    bool IsServer() const { return db.isOpen() && db.isServer(); }
    // Where the active data lives, as "Показать путь" shows it: the file's path, or
    // "PostgreSQL: host:port/database (user)"; never a password. Empty when none is open.
    QString activeDescription() const { return db.isOpen() ? db.description() : QString(); }
    // Creates the file sName with the catalogues (goods, operators, container types, objects) of the
    // active database, a file or a server's, and makes it active (DatabaseTables::copyCatalogues). An
    // existing file keeps its rows and gets the catalogues added. Refused when sName is the active file
    // itself. On failure the active database stays active and a file made is removed.
    void CreateClearBDWithNomenklatures(const QString& sName);
    // Adds the catalogues of another database (a file's path, or a connection string when sourceOnServer)
    // to the active one, with its missing tables: how a new server database starts from the catalogues of
    // the database used before. On failure the active database is as it was.
    void CopyNomenklaturesFrom(const QString& source, bool sourceOnServer);
    QString GetActivBase() const { return pathToDb; }
    // A connection of its own to the active database, for reading in another thread while this one
    // serves the window: the file with the same busy timeout, or the server with the same statement
    // timeout. It tells nobody about lock waits, since that observer paints the window.
    std::unique_ptr<SqlDatabase> openSecondConnection() const;
    bool IsOpen() const { return db.isOpen(); }
    // 0 when the version row is missing; throws when tblSettings is missing or the value is not a number.
    int getVersionDB();
    // Creates every missing table; the seed rows of the catalogue tables are left out when
    // skipOptionalSeeds is set (operation types and the version are always written).
    void CreateTablesIfMissing(bool skipOptionalSeeds);

private:
    // A new connection to a file (with this connection's busy timeout) or to a server (with the engine
    // settings' statement timeout), telling nobody about lock waits.
    std::unique_ptr<SqlDatabase> openConnectionTo(const QString& place, bool onServer) const;
    // The active database's path, empty when none is open.
    QString activeBase() const { return db.isOpen() ? pathToDb : QString(); }
    // The active database and whether it is on a server, to return to after a failed change.
    struct Place {
        QString name;
        bool server = false;
    };
    Place activePlace() const { return {activeBase(), IsServer()}; }
    // After a failed change of database: removes madeFile (when given), reopens previous (recording a file
    // again); with none, or when it cannot be reopened, no database is active.
    void returnTo(const Place& previous, const QString& madeFile = {});
    // Adds the indexes and kept totals to a database of the current version (DatabasePreparation); any
    // other file stays as it is.
    void prepareForWork();
    // True when the server's database keeps the totals of items outside containers (its schema's trigger).
    bool serverKeepsLooseTotals();
    // The groups take the shared state by reference; a plain *this would also match their copy
    // constructors.
    DbSession& sharedSession() { return *this; }

    DatabaseEngineSettings engineSettings;
};

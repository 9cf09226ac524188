/*
 * Moves a station's packing database file onto a server database: copy fills an empty server with
 * every table as it stands, while merge adds a further station's rows to a server already in use.
 * Both first require the file to be of currentDbVersion, run inside one server Transaction
 * committed only at the end, then call numberKeysPastRows and record the file's fingerprint in
 * tblImportedFiles with the rows. The fingerprint is passed to the constructor, normally from
 * fingerprintOf. merge rebuilds keys: catalogues are matched by natural key first, then containers
 * and items go in with their references translated through the id maps.
 */
#include "DatabaseImport.h"

#include "data/DatabaseSchema.h"
#include "data/DatabaseTables.h"
#include "data/DbError.h"
#include "data/SqlDialect.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

namespace {

// Progress is reported at 0 when a table starts and then after every 1000 rows.
constexpr qint64 progressStep = 1000;
// Must agree with the fOperType = 8 written into the running-number query in merge.
constexpr qint64 itemOperation = 8; // a packed item

// Every refusal throws, so a Transaction still open is left uncommitted and nothing of the import
// stays on the server.
[[noreturn]] void refuse(const QString& line) {
    throw DbError(line);
}

// A database without the settings table is no packing database of any version.
int versionOf(SqlDatabase& db) {
    return db.tableExists(QStringLiteral("tblSettings")) ? DatabaseTables::version(db) : 0;
}

// The file must be of the program's own format: an older one is first converted by the program itself.
void refuseOutdatedFile(SqlDatabase& file) {
    const int version = versionOf(file);
    // Only an exact match passes; a newer file is refused as well as an older one.
    if (version != currentDbVersion)
        refuse(QStringLiteral(
                   "Файл %1 не является базой данных версии %2 (версия %3): откройте его в программе и "
                   "создайте новую базу со справочниками.")
                   .arg(file.description())
                   .arg(currentDbVersion)
                   .arg(version));
}

QStringList columnsOf(SqlDatabase& file, const QString& table) {
    QStringList names;
    const QueryResult info = file.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (int row = 0; row < info.rowCount(); ++row)
        names << info.value(row, QStringLiteral("name"));
    return names;
}

// Every row of a file table, with its columns by name.
struct FileRows {
    QString table;
    QStringList columns;
    std::vector<SqlParams> rows;
    // Column names match regardless of case; a column that is missing throws rather than returning
    // a position.
    int at(const char* column) const {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns[i].compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        refuse(QStringLiteral("В таблице %1 файла нет столбца %2.").arg(table, QLatin1String(column)));
    }
};

FileRows readTable(SqlDatabase& file, const QString& table, const QString& order) {
    FileRows rows;
    rows.table = table;
    rows.columns = columnsOf(file, table);
    file.forEachRow(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(rows.columns.join(u','), table, order), {},
        [&](const RawRow& row) {
            SqlParams values;
            for (int c = 0; c < row.columnCount(); ++c)
                values.push_back(row.value(c));
            rows.rows.push_back(std::move(values));
        });
    return rows;
}

QString insertStatement(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','));
}

// The files moved onto the server, by the digest of their content: a station's file merged twice would
// add its items twice. Only the import writes it; the stations never read it.
const QString importedFilesTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblImportedFiles (fFingerprint VARCHAR(64) PRIMARY KEY, "
                   "fFile TEXT NOT NULL, fImported TIMESTAMP NOT NULL DEFAULT LOCALTIMESTAMP(0))");

qint64 integerOf(const SqlValue& value) {
    // A double is truncated, text is parsed (0 when it is no number), and null or any other kind
    // gives 0.
    if (const auto* i = std::get_if<qint64>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value))
        return qint64(*d);
    if (const auto* t = std::get_if<QString>(&value))
        return t->toLongLong();
    return 0;
}

} // namespace

DatabaseImport::DatabaseImport(SqlDatabase& fileDb, const QString& fileFingerprint, SqlDatabase& serverDb,
                               Progress onProgress)
    : file(fileDb)
    , fingerprint(fileFingerprint)
    , server(serverDb)
    , progress(std::move(onProgress)) {}

QString DatabaseImport::fingerprintOf(const QString& fileName) {
    QFile bytes(fileName);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // A file that cannot be opened or read is refused; otherwise the result is the SHA-256 digest
    // as 64 hex characters, the width of fFingerprint.
    if (!bytes.open(QIODevice::ReadOnly) || !digest.addData(&bytes))
        refuse(QStringLiteral("Файл %1 не читается: %2").arg(fileName, bytes.errorString()));
    return QString::fromLatin1(digest.result().toHex());
}

void DatabaseImport::rememberFile() {
    // The table is created when missing; its primary key means the same fingerprint cannot be
    // recorded twice.
    server.exec(importedFilesTable);
    server.exec(QStringLiteral("INSERT INTO tblImportedFiles (fFingerprint, fFile) VALUES (?, ?)"),
                {fingerprint, file.description()});
}

DatabaseImport::Summary DatabaseImport::copy() {
    refuseOutdatedFile(file);
    const SqlDialect& dialect = server.dialect();
    // The dialect's count comes back as text, and only "0" is accepted as an empty server.
    const QString tables = server.query(dialect.tableCount()).value(0, 0);
    if (tables != QLatin1String("0"))
        refuse(QStringLiteral(
                   "База данных %1 на сервере не пуста (таблиц: %2): копия переносится только в пустую "
                   "базу; второй стол добавляется с --merge.")
                   .arg(server.description(), tables));

    Summary summary;
    Transaction transaction(server);
    for (const QString& statement : dialect.schemaPreamble())
        server.exec(statement);
    for (const TableSchema& table : dialect.tables()) {
        server.exec(table.createStatement);
        progress(table.name, 0);
        // Columns come from the file's table, so every one of them must exist in the server's
        // table; fId values are copied as they are.
        const QStringList columns = columnsOf(file, table.name);
        const QString insert = insertStatement(table.name, columns);
        qint64 count = 0;
        // rowid order inserts rows in the order the file stored them.
        file.forEachRow(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(u','), table.name), {},
            [&](const RawRow& row) {
                SqlParams values;
                for (int c = 0; c < row.columnCount(); ++c)
                    values.push_back(row.value(c));
                server.exec(insert, values);
                if (++count % progressStep == 0)
                    progress(table.name, count);
            });
        summary.tables.push_back({table.name, count, 0});
    }
    // After the rows: the indexes, and the kept totals summed from the items copied.
    for (const QString& statement : dialect.schemaAfterTables())
        server.exec(statement);
    // Runs after every row is in, so it sees all copied keys.
    numberKeysPastRows(server);
    // Recorded inside the same transaction, so the fingerprint and the rows are committed together
    // or not at all.
    rememberFile();
    transaction.commit();
    return summary;
}

DatabaseImport::Summary DatabaseImport::merge() {
    refuseOutdatedFile(file);
    // A server without the settings table gives version 0 here and is refused.
    if (versionOf(server) != currentDbVersion)
        refuse(QStringLiteral(
                   "В базе данных %1 на сервере нет базы версии %2: первый стол переносится без --merge.")
                   .arg(server.description())
                   .arg(currentDbVersion));

    Summary summary;
    Transaction transaction(server);
    // No station numbers, adds goods or closes containers while the file's rows go in.
    server.exec(
        QStringLiteral("LOCK TABLE tblOperations, tblBox, tblGoodName, tblUsers, tblBoxName, tblObjects IN "
                       "SHARE ROW EXCLUSIVE MODE"));
    server.exec(importedFilesTable);
    // A fingerprint already recorded means the file was imported before; the refusal shows when
    // and under which file name.
    const QueryResult earlier = server.query(
        QStringLiteral("SELECT fFile, to_char(fImported, 'DD.MM.YYYY HH24:MI') FROM tblImportedFiles WHERE "
                       "fFingerprint = ?"),
        {fingerprint});
    if (!earlier.isEmpty())
        refuse(QStringLiteral(
                   "Этот файл уже перенесён в базу %1 (%2, %3): его записи не добавляются второй раз.")
                   .arg(server.description(), earlier.value(0, 1), earlier.value(0, 0)));

    // A catalogue row is matched by its natural key; one the server lacks is added with a new number.
    using IdMap = QHash<qint64, qint64>;
    // Unmatched keys take the fallback: a reference to file user 7 that the users map lacks
    // becomes 1.
    const auto mapped = [](const IdMap& map, const SqlValue& value, qint64 fallback) {
        return map.value(integerOf(value), fallback);
    };
    // For each file row the server row with the same natural key and the lowest fId is looked up:
    // file user 3 found on the server as 5 maps 3 to 5 and counts as matched; otherwise the row is
    // inserted without fId and mapped to the new key.
    const auto mergeCatalogue = [&](const QString& table, const char* key,
                                    const std::function<void(const FileRows&, SqlParams&)>& adjust) {
        progress(table, 0);
        FileRows rows = readTable(file, table, QStringLiteral("fId"));
        const int idColumn = rows.at("fId");
        const int keyColumn = rows.at(key);
        QStringList columns = rows.columns;
        // fId is removed from the column list here and from each row before its insert, keeping
        // names and values aligned.
        columns.removeAt(idColumn);
        const QString insert = insertStatement(table, columns);
        IdMap map;
        TableCount count{table, 0, 0};
        for (SqlParams& row : rows.rows) {
            const qint64 oldId = integerOf(row[idColumn]);
            const QueryResult found =
                server.query(QStringLiteral("SELECT fId FROM %1 WHERE %2 = ? ORDER BY fId LIMIT 1")
                                 .arg(table, QString::fromLatin1(key)),
                             {row[keyColumn]});
            if (!found.isEmpty()) {
                map.insert(oldId, found.value(0, 0).toLongLong());
                ++count.matched;
                continue;
            }
            if (adjust)
                adjust(rows, row);
            // Erased only after adjust, whose column positions count the fId column.
            row.erase(row.begin() + idColumn);
            server.exec(insert, row);
            map.insert(oldId, server.lastInsertRowId());
            ++count.added;
        }
        summary.tables.push_back(count);
        return map;
    };

    // Order matters: goods read boxTypes in their adjust, containers need users and boxTypes, and
    // items need all of the maps.
    const IdMap users = mergeCatalogue(QStringLiteral("tblUsers"), "fLogin", {});
    const IdMap objects = mergeCatalogue(QStringLiteral("tblObjects"), "fName", {});
    const IdMap boxTypes = mergeCatalogue(QStringLiteral("tblBoxName"), "fBoxName", {});
    // A good's default container type follows its type to the server's number; one the file lacks is the
    // first.
    const IdMap goods =
        mergeCatalogue(QStringLiteral("tblGoodName"), "fCode", [&](const FileRows& rows, SqlParams& row) {
            const int column = rows.at("fBoxIdDef");
            if (column >= 0)
                row[column] = mapped(boxTypes, row[column], 1);
        });

    // Containers are all new on the server.
    progress(QStringLiteral("tblBox"), 0);
    // Every container is inserted anew with a new key; nothing is matched against the server's
    // containers.
    FileRows boxes = readTable(file, QStringLiteral("tblBox"), QStringLiteral("fId"));
    IdMap boxMap;
    {
        const int id = boxes.at("fId"), type = boxes.at("fNameId"), user = boxes.at("fUserId");
        QStringList columns = boxes.columns;
        columns.removeAt(id);
        const QString insert = insertStatement(QStringLiteral("tblBox"), columns);
        TableCount count{QStringLiteral("tblBox"), 0, 0};
        for (SqlParams& row : boxes.rows) {
            const qint64 oldId = integerOf(row[id]);
            // A container whose type is missing from the boxTypes map is skipped with a note; its
            // items are then skipped too, as their container is not in boxMap.
            if (!boxTypes.contains(integerOf(row[type]))) {
                summary.notes << QStringLiteral(
                                     "Контейнер %1 не перенесён: его типа %2 нет в справочнике файла.")
                                     .arg(oldId)
                                     .arg(integerOf(row[type]));
                continue;
            }
            row[type] = mapped(boxTypes, row[type], 0);
            // A creator missing from the users map becomes user 1.
            row[user] = mapped(users, row[user], 1);
            row.erase(row.begin() + id);
            server.exec(insert, row);
            // Old-to-new container keys, used below to move items into their containers.
            boxMap.insert(oldId, server.lastInsertRowId());
            ++count.added;
        }
        summary.tables.push_back(count);
    }

    // Items: keys follow the catalogues; items outside containers continue the server's running numbers
    // of their good, in the file's order, so that no number is given twice.
    progress(QStringLiteral("tblOperations"), 0);
    FileRows items =
        readTable(file, QStringLiteral("tblOperations"), QStringLiteral("fAcct, fGoodId, fNumer2, fId"));
    {
        const int id = items.at("fId"), type = items.at("fOperType"), acct = items.at("fAcct"),
                  good = items.at("fGoodId"), object = items.at("fObjectId"), oper = items.at("fOperatorID"),
                  user = items.at("fUserId"), num1 = items.at("fNumer1"), num2 = items.at("fNumer2");
        QStringList columns = items.columns;
        columns.removeAt(id);
        const QString insert = insertStatement(QStringLiteral("tblOperations"), columns);
        QHash<qint64, qint64> nextLoose; // server good → next running number outside containers
        TableCount count{QStringLiteral("tblOperations"), 0, 0};
        for (SqlParams& row : items.rows) {
            const qint64 oldId = integerOf(row[id]);
            const qint64 box = integerOf(row[acct]);
            if (!goods.contains(integerOf(row[good]))) {
                summary.notes << QStringLiteral(
                                     "Запись %1 не перенесена: её товара %2 нет в справочнике файла.")
                                     .arg(oldId)
                                     .arg(integerOf(row[good]));
                continue;
            }
            // fAcct 0 means an item outside any container; any other value must be a container
            // that was carried over.
            if (box != 0 && !boxMap.contains(box)) {
                summary.notes << QStringLiteral("Запись %1 не перенесена: её контейнера %2 нет в файле.")
                                     .arg(oldId)
                                     .arg(box);
                continue;
            }
            const qint64 serverGood = goods.value(integerOf(row[good]));
            row[good] = serverGood;
            row[acct] = box == 0 ? 0 : boxMap.value(box);
            row[object] = mapped(objects, row[object], 1);
            row[oper] = mapped(users, row[oper], 1);
            // A null fUserId stays null; any other value is mapped, defaulting to 1.
            if (!std::holds_alternative<std::monostate>(row[user]))
                row[user] = mapped(users, row[user], 1);
            // Loose packed items get fresh numbers: if the server's highest fNumer2 for good 12
            // outside containers is 40, that good's loose items from the file become 41, 42 and so
            // on, in both fNumer1 and fNumer2.
            if (box == 0 && integerOf(row[type]) == itemOperation) {
                if (!nextLoose.contains(serverGood)) {
                    const QueryResult top = server.query(
                        QStringLiteral(
                            "SELECT COALESCE(MAX(fNumer2), 0) FROM tblOperations WHERE fAcct = 0 AND "
                            "fGoodId = ? AND fOperType = 8"),
                        {serverGood});
                    nextLoose.insert(serverGood, top.value(0, 0).toLongLong() + 1);
                }
                const qint64 number = nextLoose[serverGood]++;
                row[num1] = number;
                row[num2] = number;
            }
            row.erase(row.begin() + id);
            server.exec(insert, row);
            if (++count.added % progressStep == 0)
                progress(QStringLiteral("tblOperations"), count.added);
        }
        summary.tables.push_back(count);
    }

    // This table is only counted, so the summary can say how many of its rows were left behind.
    const qint64 unused =
        file.query(QStringLiteral("SELECT COUNT(*) FROM tblGoodsInBox")).value(0, 0).toLongLong();
    if (unused > 0)
        summary.notes << QStringLiteral(
                             "Таблица tblGoodsInBox (%1 строк) не переносится при слиянии: программа её не "
                             "использует.")
                             .arg(unused);
    // As in copy, called after every merged row is in and before the fingerprint is recorded and
    // the transaction committed.
    numberKeysPastRows(server);
    rememberFile();
    transaction.commit();
    return summary;
}

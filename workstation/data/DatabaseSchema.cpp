/*
 * Holds the creation statements of the packing tables exactly as the file's engine stores them,
 * and derives the database server's (PostgreSQL) forms of them by rewriting that text with a fixed
 * list of patterns. The server list is built once from the file list, so both always have the same
 * tables, columns and order. The preamble has to run before the server's tables, which use its
 * citext and bool_int types. The after-tables statements need tblOperations and tblBox to exist
 * already. Every preamble and after-tables statement checks for or replaces what is already there,
 * so running them again on a prepared server database is harmless.
 */
#include "DatabaseSchema.h"

#include <QRegularExpression>

#include <utility>

// Built on the first call as a function-local static and shared by every caller afterwards. The
// spelling of each clause matters beyond the file itself, because serverStatement matches it as
// text: "fName varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE" only becomes "fName citext
// NOT NULL" because it is written exactly this way.
const QVector<TableSchema>& databaseTables() {
    static const QVector<TableSchema> tables = {
        {"tblBoxName", "CREATE TABLE tblBoxName ("
                       "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                       "fBoxName varchar(35) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                       "fBoxDec varchar(35) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                       "fEtiketka varchar(261) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                       "fFormatBC varchar(50) NOT NULL DEFAULT '', "
                       "fTypeBC integer NOT NULL DEFAULT 0, "
                       "fTara real(50,50) NOT NULL DEFAULT 0)"},
        {"tblBox", "CREATE TABLE tblBox ("
                   "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                   "fDateTime real(50,50) NOT NULL DEFAULT 0, "
                   "fDateClose real(50,50) NOT NULL DEFAULT 0, "
                   "fVes real(50,50) NOT NULL DEFAULT 0, "
                   "fCount integer  NOT NULL DEFAULT 0, "
                   "fNameId integer NOT NULL, "
                   "fIsClose BOOLEAN NOT NULL DEFAULT 0, "
                   "fUserId integer  NOT NULL DEFAULT 1, "
                   "fTara real(50,50) NOT NULL DEFAULT 0, "
                   "fBarCode varchar(50) NOT NULL DEFAULT '', "
                   "fBoxDesc varchar(50) NOT NULL DEFAULT '')"},
        {"tblGoodName", "CREATE TABLE tblGoodName ("
                        "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                        "fCode varchar(10) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                        "fVesCode varchar(10) NOT NULL DEFAULT 0, "
                        "fName varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                        "fDesc varchar(500) NOT NULL DEFAULT '', "
                        "fPrice real(50,50) NOT NULL DEFAULT 0, "
                        "fTara real(50,50) NOT NULL DEFAULT 0, "
                        "fDateTime real(50,50) NOT NULL DEFAULT 0, "
                        "fDateExpire real(50,50) NOT NULL DEFAULT 0, "
                        "fType integer NOT NULL DEFAULT 1, "
                        "fFormatBC varchar(50) NOT NULL DEFAULT '', "
                        "fFormatBC2 varchar(50) NOT NULL DEFAULT '', "
                        "fTypeBC integer NOT NULL DEFAULT 0, "
                        "fTypeBC2 integer NOT NULL DEFAULT 0, "
                        "fEtiketka varchar(261) NOT NULL DEFAULT '', "
                        "fEtiketka2 varchar(261) NOT NULL DEFAULT '', "
                        "fShow integer NOT NULL DEFAULT 1, "
                        "fBoxIdDef integer NOT NULL DEFAULT 1, "
                        "fANumType integer NOT NULL DEFAULT 1, "
                        "fDesc1 varchar(10240)  COLLATE NOCASE, "
                        "fDesc2 varchar(10240)  COLLATE NOCASE, "
                        "fDesc3 varchar(10240)  COLLATE NOCASE, "
                        "fDesc4 varchar(10240)  COLLATE NOCASE, "
                        "fDesc5 varchar(10240)  COLLATE NOCASE, "
                        "fDesc6 varchar(10240)  COLLATE NOCASE, "
                        "fDesc7 varchar(10240)  COLLATE NOCASE, "
                        "fDesc8 varchar(10240)  COLLATE NOCASE, "
                        "fDesc9 varchar(10240)  COLLATE NOCASE, "
                        "fDesc10 varchar(10240)  COLLATE NOCASE)"},
        {"tblGoodsInBox", "CREATE TABLE tblGoodsInBox ("
                          "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                          "fIdBoxId integer NOT NULL, "
                          "fIdPrice real(50,50) NOT NULL DEFAULT 0, "
                          "fIdVes real(50,50) NOT NULL DEFAULT 0, "
                          "fIdType1 integer NOT NULL, "
                          "fIdType2 integer NOT NULL)"},
        {"tblOperations", "CREATE TABLE tblOperations ("
                          "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                          "fOperType integer NOT NULL, "
                          "fAcct integer NOT NULL, "
                          "fGoodId integer NOT NULL, "
                          "fPartnerID integer NOT NULL, "
                          "fObjectId integer NOT NULL, "
                          "fOperatorID integer NOT NULL, "
                          "fQtty real(50,50) NOT NULL DEFAULT 0, "
                          "fTara real(50,50) NOT NULL DEFAULT 0, "
                          "fSign integer NOT NULL, "
                          "fPriceIn real(50,50) NOT NULL DEFAULT 0, "
                          "fPriceOut real(50,50) NOT NULL DEFAULT 0, "
                          "fDiscount real(50,50) NOT NULL DEFAULT 0, "
                          "fDate real(50,50) NOT NULL DEFAULT 0, "
                          "fDateExpire real(50,50) NOT NULL DEFAULT 0, "
                          "fNote varchar(250), "
                          "fSrcDocID integer, "
                          "fUserId integer, "
                          "fUserRealTime real(50,50) NOT NULL DEFAULT 0, "
                          "fBarCode varchar(50), "
                          "fDeleted integer NOT NULL DEFAULT 0, "
                          "fNumer1 integer NOT NULL DEFAULT 0, "
                          "fNumer2 integer NOT NULL DEFAULT 0)"},
        {"tblUsers", "CREATE TABLE tblUsers ("
                     "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                     "fLogin varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                     "fFullName varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                     "fPass varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                     "fRights integer NOT NULL)"},
        {"tblObjects", "CREATE TABLE tblObjects ("
                       "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                       "fName varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                       "fDesc varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE)"},
        {"tblOperTypes", "CREATE TABLE tblOperTypes ("
                         "fId integer NOT NULL, "
                         "fName varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE)"},
        {"tblSettings", "CREATE TABLE tblSettings ("
                        "fId integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                        "fParamName varchar(50) NOT NULL ON CONFLICT FAIL COLLATE NOCASE, "
                        "fParamValue varchar(5000) NOT NULL ON CONFLICT FAIL COLLATE NOCASE)"},
    };
    return tables;
}

namespace {

// The server's form of one of the file's creation statements.
QString serverStatement(QString sql) {
    // The patterns run top to bottom, and each one relies on the ones before it. The key rule must
    // come before the integer rule, which would otherwise turn the key's "integer" into "bigint"
    // so the key rule no longer matches. " ON CONFLICT FAIL" must be removed before the citext
    // rule, since it sits between NOT NULL and COLLATE. The citext rule must run before the plain
    // varchar rule, or every case-free column would become text. The " +" accepts the two spaces
    // in "fDesc1 varchar(10240)  COLLATE NOCASE", which becomes "fDesc1 citext".
    static const std::pair<QRegularExpression, QString> replacements[] = {
        {QRegularExpression(QStringLiteral("fId integer PRIMARY KEY AUTOINCREMENT NOT NULL")),
         QStringLiteral("fId bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")},
        {QRegularExpression(QStringLiteral(" ON CONFLICT FAIL")), QString()},
        {QRegularExpression(QStringLiteral("varchar\\(\\d+\\)( NOT NULL)? +COLLATE NOCASE")),
         QStringLiteral("citext\\1")},
        {QRegularExpression(QStringLiteral("varchar\\(\\d+\\)")), QStringLiteral("text")},
        {QRegularExpression(QStringLiteral("real\\(50,50\\)")), QStringLiteral("double precision")},
        {QRegularExpression(QStringLiteral("\\binteger\\b")), QStringLiteral("bigint")},
        {QRegularExpression(QStringLiteral("\\bBOOLEAN\\b")), QStringLiteral("bool_int")},
    };
    // Each pattern replaces all of its matches, and "\1" brings back the optional " NOT NULL";
    // when that group did not match it adds nothing. As a result "fTypeBC integer NOT NULL DEFAULT
    // 0" ends as "fTypeBC bigint NOT NULL DEFAULT 0", and "fTara real(50,50)" ends as "fTara
    // double precision".
    for (const auto& [pattern, replacement] : replacements)
        sql.replace(pattern, replacement);
    return sql;
}

} // namespace

// Converted once on first use; each entry keeps the file table's name, so lookups by name give the
// same table in either list.
const QVector<TableSchema>& serverTables() {
    static const QVector<TableSchema> tables = [] {
        QVector<TableSchema> server;
        for (const TableSchema& table : databaseTables())
            server.append({table.name, serverStatement(table.createStatement)});
        return server;
    }();
    return tables;
}

// CREATE DOMAIN has no IF NOT EXISTS form, so the DO block swallows duplicate_object instead and a
// second run leaves the existing domain alone. The round overload is what lets LOOSE_SUMS call
// round on double precision values with a digit count.
QStringList serverSchemaPreamble() {
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
        QStringLiteral("DO $$ BEGIN CREATE DOMAIN bool_int AS bigint; EXCEPTION WHEN duplicate_object THEN "
                       "NULL; END $$"),
        // Rounds half away from zero, as the file's engine does; numeric keeps the decimal digits exact.
        QStringLiteral("CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision "
                       "LANGUAGE sql IMMUTABLE STRICT AS 'SELECT round($1::numeric, $2)::double precision'"),
    };
}

// The sums are whole millionths of a kilogram and whole kopecks, rounded as the file's triggers round them.
#define LOOSE_SUMS(row)                                                                                      \
    "round(" row "fQtty * 1000000, 0)::bigint, round((" row "fQtty + " row "fTara) * 1000000, 0)::bigint, "  \
    "round(round(" row "fQtty * " row "fPriceOut, 2) * 100, 0)::bigint"

// Items outside containers are the packing rows, fOperType 8, with fAcct 0 and a known user.
// LOOSE_SUMS turns one row into three whole numbers. For example, fQtty 1.2345, fTara 0.05 and
// fPriceOut 99.99 give 1234500 and 1284500 millionths, and a cost of 1.2345 × 99.99 = 123.437655,
// which rounds to 123.44 and is stored as 12344 kopecks. Rounding the cost to two digits before
// scaling keeps the totals equal to a sum of rounded line costs.
QStringList serverSchemaAfterTables() {
    // Order matters here. The totals table and its initial fill come before the function, and the
    // function comes before the trigger that calls it; the trigger cannot be created without the
    // function.
    return {
        // Two stations can never store one running number twice, whatever happens to the locks.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idxOperationsNumer2 ON tblOperations (fAcct, "
                       "fGoodId, fNumer2) WHERE fOperType = 8"),
        // A container's own running number counts over all its goods (outside containers it is the good's).
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idxOperationsContainerNumer1 ON tblOperations "
                       "(fAcct, fNumer1) WHERE fOperType = 8 AND fAcct <> 0"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxOperationsAcctNumer1 ON tblOperations (fAcct, "
                       "fOperType, fNumer1)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idxOperationsUserRealTime ON tblOperations (fUserRealTime)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxBoxDateTime ON tblBox (fDateTime)"),
        QStringLiteral(
            "DO $$ BEGIN IF to_regclass('tblLooseTotals') IS NULL THEN CREATE TABLE tblLooseTotals (fGoodId "
            "bigint NOT NULL, fUserId bigint NOT NULL, fCount bigint NOT NULL DEFAULT 0, fQttyMicro bigint "
            "NOT "
            "NULL DEFAULT 0, fGrossMicro bigint NOT NULL DEFAULT 0, fCostKop bigint NOT NULL DEFAULT 0, "
            "PRIMARY "
            "KEY (fGoodId, fUserId)); INSERT INTO tblLooseTotals SELECT fGoodId, fUserId, COUNT(*), "
            "SUM(x.q), SUM(x.g), SUM(x.c) FROM (SELECT fGoodId, fUserId, " LOOSE_SUMS(
                "") " FROM tblOperations "
                    "WHERE fAcct = 0 AND fOperType = 8 AND fUserId IS NOT NULL) AS x (fGoodId, fUserId, q, "
                    "g, c) GROUP "
                    "BY fGoodId, fUserId; END IF; END $$"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION loose_totals_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF TG_OP <> 'INSERT' AND OLD.fAcct = 0 AND OLD.fOperType = 8 AND OLD.fUserId IS NOT NULL THEN "
            "UPDATE tblLooseTotals t SET fCount = t.fCount - 1, fQttyMicro = t.fQttyMicro - x.q, fGrossMicro "
            "= "
            "t.fGrossMicro - x.g, fCostKop = t.fCostKop - x.c FROM (SELECT " LOOSE_SUMS(
                "OLD.") ") AS x (q, g, "
                        "c) WHERE t.fGoodId = OLD.fGoodId AND t.fUserId = OLD.fUserId; END IF; "
                        "IF TG_OP <> 'DELETE' AND NEW.fAcct = 0 AND NEW.fOperType = 8 AND NEW.fUserId IS NOT "
                        "NULL THEN "
                        "INSERT INTO tblLooseTotals AS t SELECT NEW.fGoodId, NEW.fUserId, 1, " LOOSE_SUMS(
                            "NEW.") " ON "
                                    "CONFLICT (fGoodId, fUserId) DO UPDATE SET fCount = t.fCount + 1, "
                                    "fQttyMicro = t.fQttyMicro + "
                                    "EXCLUDED.fQttyMicro, fGrossMicro = t.fGrossMicro + "
                                    "EXCLUDED.fGrossMicro, fCostKop = t.fCostKop + "
                                    "EXCLUDED.fCostKop; END IF; RETURN NULL; END $$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER trgLooseTotals AFTER INSERT OR DELETE OR UPDATE OF fAcct, "
                       "fGoodId, fUserId, fOperType, fQtty, fTara, fPriceOut ON tblOperations FOR EACH ROW "
                       "EXECUTE FUNCTION loose_totals_change()"),
    };
}

#undef LOOSE_SUMS

// The server keeps unquoted names in lower case, so the trigger is looked up as 'trgloosetotals'.
// When tblOperations is missing, to_regclass yields NULL, nothing matches, and the count is 0.
QString serverKeepsLooseTotals() {
    return QStringLiteral(
        "SELECT COUNT(*) FROM pg_catalog.pg_trigger WHERE tgname = 'trgloosetotals' AND tgrelid "
        "= to_regclass('tblOperations')");
}

#pragma once

#include <QString>

class SqlDatabase;
class SqliteDatabase;

// Making a packing database's tables and filling them, on either engine.
namespace DatabaseTables {

// Creates every missing table with its seed rows; the rows of the catalogue tables are left out when
// skipOptionalSeeds is set (operation types and the version are always written). Tables that exist
// are left as they are. Inside an open transaction everything is part of it.
void createMissing(SqlDatabase& db, bool skipOptionalSeeds);

// The database's format version: 0 when the version row is missing. Throws DbError when tblSettings is
// missing (with the cause EmptyFile when the database has no table at all) or the value is not a number.
int version(SqlDatabase& db);

// Gives target its missing tables without the optional seed rows and adds the catalogues of source to
// it: goods, operators and container types with new numbers, objects with their own (an object whose
// number target has already keeps target's). Items, containers and settings stay behind. One transaction
// of target, tables included, so a failure leaves it as it was.
void copyCatalogues(SqlDatabase& source, SqlDatabase& target);

// The same from one file to another: the engine copies table to table itself, with the source file
// attached to the target's connection as "old" (its path is the one text quoted into a statement).
void copyCatalogues(const QString& sourceFile, int sourceVersion, SqliteDatabase& target);

} // namespace DatabaseTables

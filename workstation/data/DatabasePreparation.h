#pragma once

#include <QString>

#include <functional>

class SqlDatabase;
class SqliteDatabase;

// What the workstation adds to a packing database of the current version so that packing costs the same
// however much was packed before: indexes for the running numbers, the journal and the container list,
// and the live totals of items outside containers, kept by the engine itself through triggers. Triggers
// live in the file, so the totals stay right whatever program writes it, a workstation that knows
// nothing of them included. All of it only speeds reading up: a file without it gives the same results.
namespace DatabasePreparation {

// True when something is missing, differs from what this program makes, or is left from an earlier
// layout.
bool needed(SqlDatabase& db);

// True when the totals of items outside containers are kept in the file (table and triggers as made here).
bool looseTotalsKept(SqlDatabase& db);

// Adds what is missing in one write transaction on db, a connection of its own (so it may run on another
// thread than the window's). Building indexes on millions of rows takes seconds: progress gets an
// estimated percentage now and then, and a marker beside the file tells other workstations, which then
// wait for the lock instead of failing.
void run(SqliteDatabase& db, const std::function<void(int percent)>& progress);

// Removes everything run adds; a file built by bulk inserts is filled without it and prepared afterwards.
void removeAll(SqlDatabase& db);

} // namespace DatabasePreparation

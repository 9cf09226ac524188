#pragma once

class SqlDatabase;

// Indexes that keep journal lookups logarithmic; created only where missing, and harmless to readers
// that do not know them.
void createJournalIndexes(SqlDatabase& db);

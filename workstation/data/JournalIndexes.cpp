#include "JournalIndexes.h"

#include "SqlDatabase.h"

void createJournalIndexes(SqlDatabase&) {}

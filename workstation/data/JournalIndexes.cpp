#include "JournalIndexes.h"

#include "SqlDatabase.h"

void createJournalIndexes(SqlDatabase& db) {
    // Every packing step asks for one container's items, or for one good's items outside containers
    // (container 0): running numbers, live totals, closing, the contents list, moving loose items.
    db.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxOperationsAcctGood ON tblOperations (fAcct, fGoodId)"));
    // The journal lists the operations written within a period.
    db.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idxOperationsUserRealTime ON tblOperations (fUserRealTime)"));
}

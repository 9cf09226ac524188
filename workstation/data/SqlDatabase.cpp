/*
 * Holds the engine-independent parts of the data layer: a raw value turned back into a parameter,
 * one write wrapped in a Transaction, and the default reading of several parameter sets one after
 * another.
 */
#include "SqlDatabase.h"

#include "AnsiText.h"

SqlValue RawRow::value(int column) const {
    switch (kind(column)) {
    case Kind::Null:
        return std::monostate{};
    case Kind::Integer:
        return integer(column);
    case Kind::Real:
        return real(column);
    case Kind::Text:
        break;
    }
    // Only text is decoded; numbers keep their kind, so they are written back as numbers.
    return AnsiText::decode(bytes(column));
}

qint64 SqlDatabase::writeInTransaction(const QString& sql, const SqlParams& params) {
    Transaction transaction(*this);
    exec(sql, params);
    // Read before the commit; if exec throws, the Transaction's destructor rolls back.
    const qint64 rowId = lastInsertRowId();
    transaction.commit();
    return rowId;
}

Transaction::Transaction(SqlDatabase& db)
    : db(db) {
    db.begin();
}

Transaction::~Transaction() {
    if (done)
        return;
    try {
        db.rollback();
    } catch (...) {
        // The error that brought us here is the one the operator must see.
    }
}

void Transaction::commit() {
    db.commit();
    // Set only once commit returns, so a throwing commit still rolls back on destruction.
    done = true;
}

void SqlDatabase::forEachRowOfEach(const QString& sql, const std::vector<SqlParams>& each,
                                   const std::function<void(const RawRow&)>& onRow,
                                   const std::function<bool(size_t)>& afterEach) {
    for (size_t i = 0; i < each.size(); ++i) {
        forEachRow(sql, each[i], onRow);
        if (!afterEach(i))
            return;
    }
}

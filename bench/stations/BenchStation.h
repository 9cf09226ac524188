#pragma once

#include "data/PackedItem.h"
#include "data/TTSqlBD.h"

// A packing station of the benchmark: the data store, which presses with InsertPackedItem (the numbered
// scope locked for the transaction), and the other way of keeping running numbers unique between
// stations on a server, measured beside it.
class BenchStation : public TTSqlBD {
public:
    // Stores the item with the same statements as InsertPackedItem but no lock: each number is the
    // highest read inside the transaction plus one, a unique index refuses the second of two stations
    // that read the same, and that one rolls back and presses again; retries counts those presses.
    // Needs guardContainerNumbers on the database.
    PackedItem pressRetrying(const PackedItemInput& input, long& retries);
    // The server's schema guards a good's running number within its scope by a unique index; a
    // container's own number is kept unique by the lock alone, so retrying needs an index for it too.
    void guardContainerNumbers();
    // The running numbers that more than one item of the same scope carries: none, whichever way pressed.
    qint64 numbersGivenTwice();

private:
    PackedItem pressOnce(const PackedItemInput& input);
};

/*
 * Provides the benchmark station's lock-free way of pressing. pressOnce stores one item, its
 * running numbers, barcode, totals and label values in one transaction, taking each number as the
 * highest plus one without locking the scope. pressRetrying reruns pressOnce for as long as the
 * database refuses a duplicate number. guardContainerNumbers adds the index that lets such a
 * refusal happen for a container's own number. numbersGivenTwice checks afterwards that no running
 * number was stored twice.
 */
#include "BenchStation.h"

#include "data/DbError.h"
#include "data/NumberText.h"
#include "data/OperationsStatements.h"

#include <QDateTime>

namespace {

// Past this many a press gives up: stations that keep taking each other's numbers are a fault, not load.
constexpr long retryLimit = 1000;

} // namespace

// retries is added to, not reset, so the caller passes 0. At most 1001 runs happen: attempts 0 to
// 1000, where a duplicate on attempt 1000 is rethrown after 1000 retries have been counted.
PackedItem BenchStation::pressRetrying(const PackedItemInput& input, long& retries) {
    for (long attempt = 0;; ++attempt) {
        try {
            return pressOnce(input);
        } catch (const DbError& e) {
            // Only a duplicate number causes a rerun. A closed container or any other database
            // error propagates at once.
            if (e.cause() != DbError::Cause::Duplicate || attempt == retryLimit)
                throw;
            ++retries;
        }
    }
}

PackedItem BenchStation::pressOnce(const PackedItemInput& input) {
    PackedItem item;
    const qint64 box = input.boxId.toLongLong();
    Transaction transaction(db);
    // A closed container is checked inside the same transaction that stores the item.
    if (box != 0 && ifConteynerClosed(box))
        throw DbError(QStringLiteral("Контейнер %1 закрыт, товар в него не добавлен.").arg(box));
    const NextNumbers numbers = GetNextNumerators(box, input.goodId);
    item.num1 = numbers.num1;
    item.num2 = numbers.num2;
    const SqlValue operatorId = NumberText::toSqlNumber(host->GlobalUserId());
    db.exec(OperationsStatements::insertItem,
            {box, NumberText::toSqlNumber(input.goodId), operatorId, NumberText::toSqlNumber(input.qtty),
             NumberText::toSqlNumber(input.tara), NumberText::toSqlNumber(input.priceOut),
             NumberText::toSqlNumber(input.date), NumberText::toSqlNumber(input.dateExpire), input.note,
             operatorId, NumberText::toSqlSerial(QDateTime::currentDateTime()), input.barCode,
             NumberText::toSqlNumber(item.num1), NumberText::toSqlNumber(item.num2)});
    item.id = db.lastInsertRowId();
    item.barCode = input.barCode;
    // The caller's own barcode wins. Otherwise one is composed from the new row id, which is only
    // known after the insert, so it is written by a second statement in the same transaction.
    if (item.barCode.isEmpty() && input.barCodeForId) {
        item.barCode = input.barCodeForId(item.id);
        if (!item.barCode.isEmpty())
            db.exec(OperationsStatements::updateItemBarCode, {item.barCode, item.id});
    }
    item.nextNum2 = QString::number(item.num2.toLongLong() + 1);
    // Outside a container both next numbers are the good's next number. In a container the
    // container's own number advances separately: num1 7 and num2 40 give nextNum1 8 and nextNum2
    // 41.
    item.nextNum1 = box == 0 ? item.nextNum2 : QString::number(item.num1.toLongLong() + 1);
    item.state =
        box == 0 ? GetConteinerStateCont0(host->GlobalUserId(), input.goodId) : GetConteinerState(box);
    item.label = GetPrintParams(QString::number(item.id)).value_or(ItemPrintFields());
    // Set after the lookup, so the label carries the item id even when GetPrintParams returned
    // nothing and default fields were used.
    item.label.sPrintNumer0 = QString::number(item.id);
    transaction.commit();
    return item;
}

void BenchStation::guardContainerNumbers() {
    // The index is partial, covering only type-8 rows in a container. Items outside containers
    // stay free to share fNumer1 0.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX idxOperationsAcctNumer1Unique ON tblOperations (fAcct, "
                           "fNumer1) WHERE fOperType = 8 AND fAcct <> 0"));
}

qint64 BenchStation::numbersGivenTwice() {
    // Adds two counts. The first is the groups of type-8 rows sharing container, good and fNumer2.
    // The second is the container rows sharing fNumer1. A number carried by three items counts as
    // one group.
    return db
        .query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM (SELECT fAcct FROM tblOperations WHERE fOperType = 8 GROUP BY "
            "fAcct, fGoodId, fNumer2 HAVING COUNT(*) > 1) AS good) + (SELECT COUNT(*) FROM (SELECT fAcct "
            "FROM tblOperations WHERE fOperType = 8 AND fAcct <> 0 GROUP BY fAcct, fNumer1 HAVING COUNT(*) "
            "> 1) AS container)"))
        .value(0, 0)
        .toLongLong();
}

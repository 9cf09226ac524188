#pragma once

#include "DbSession.h"
#include "JournalRows.h"
#include "PackedItem.h"
#include "PrintFields.h"
#include "StringGrid.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Packed items (tblOperations rows of type 8): recording, barcode, running numbers, deletion, the two
// label reads, a container's contents and the journal.
class OperationsData {
public:
    explicit OperationsData(DbSession& session)
        : session(session) {}

    // Records a packed item for the signed-in operator with the running numbers given; returns its
    // operation number. Every value but the note and the barcode must be a number. Only tests call it, to
    // store items with numbers of their choosing; the workstation packs with InsertPackedItem.
    qint64 InsertNewGoodFas(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                            const QString& pTara, const QString& pPriceOut, const QString& pDate,
                            const QString& pDateExpire, const QString& pNote, const QString& pBarCode,
                            const QString& pNum1, const QString& pNum2);
    // Stores one packed item for the signed-in operator in one write transaction: its running numbers
    // given there (the highest present + 1, as GetNextNumerators reads them), the item, its barcode, and
    // the totals, next numbers and label values read back before the commit. A failure anywhere keeps
    // nothing.
    PackedItem InsertPackedItem(const PackedItemInput& input);
    // Sets an item's barcode. Only tests call it; InsertPackedItem sets the barcode it makes itself.
    void UpdateBarCodeOperations(const QString& pOpID, const QString& pBarCode);
    // The next number within the container (num1) and within the container for the good (num2);
    // outside containers both count the good's uncontained items.
    struct NextNumbers {
        QString num1;
        QString num2;
    };
    NextNumbers GetNextNumerators(qint64 containerId, const QString& goodId);
    // Deletes one item; refused in a closed container.
    void DeleteEtiketka(const QString& pID);
    // The item's label values; none when there is no such item.
    std::optional<ItemPrintFields> GetPrintParams(const QString& pId);
    // The container's summary label values (sContId not set); none when it has no items or its type no
    // summary label.
    std::optional<ContainerPrintFields> GetPrintSummParams(const QString& pId);
    // Fills the contents grid below its header row; the grid row of item pId (0 when pId is 0 or absent).
    int RefreshGoodList(StringGrid& grid, qint64 pContainerId, qint64 pId);
    // Fills the journal grid below its header row with every operation written within the period, with
    // the texts the journal page shows. Only tests call it; the page shows JournalRows itself.
    void ShowJurnal(StringGrid& grid, const QDateTime& pDateFrom, const QDateTime& pDateTo);
    // Adds every operation written within the period to rows, as read (the texts are made when shown).
    void ReadJurnal(JournalRows& rows, const QDateTime& pDateFrom, const QDateTime& pDateTo);
    // The same on any connection to the database, so the journal can be read ahead on one of its own.
    static void ReadJurnal(SqlDatabase& connection, JournalRows& rows, const QDateTime& pDateFrom,
                           const QDateTime& pDateTo);
    // Reads the journal of each period in turn on the connection, each into rows of its own handed to
    // onPeriod, which ends the reading by answering false. Each period is a statement of its own.
    static void ReadJurnalPeriods(SqlDatabase& connection,
                                  const std::vector<std::pair<QDateTime, QDateTime>>& periods,
                                  const std::function<bool(JournalRows&&)>& onPeriod);
    // The journal's statement, its two parameters the period's first and last moment as day serials.
    static QString journalStatement();

protected:
    DbSession& session;

private:
    SqlParams insertValues(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                           const QString& pTara, const QString& pPriceOut, const QString& pDate,
                           const QString& pDateExpire, const QString& pNote, const QString& pBarCode,
                           const QString& pNum1, const QString& pNum2) const;
};

#pragma once

#include "DbSession.h"
#include "PrintFields.h"
#include "StringGrid.h"

#include <QDateTime>

#include <functional>

// Packed items (tblOperations rows of type 8): recording, barcode, running numbers, deletion, the two
// label reads, a container's contents and the journal.
class OperationsData {
public:
    explicit OperationsData(DbSession& session)
        : session(session) {}

    // Records a packed item for the signed-in operator; returns its operation number. Every value but
    // the note and the barcode must be a number.
    qint64 InsertNewGoodFas(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                            const QString& pTara, const QString& pPriceOut, const QString& pDate,
                            const QString& pDateExpire, const QString& pNote, const QString& pBarCode,
                            const QString& pNum1, const QString& pNum2);
    // Records a packed item and its barcode in one transaction, so no failure leaves an item without the
    // code it is labelled with. An empty pBarCode is composed by barCodeForId from the new item's number
    // (templates that carry it); barCode receives the code stored. Returns the item's operation number.
    qint64 InsertPackedItem(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                            const QString& pTara, const QString& pPriceOut, const QString& pDate,
                            const QString& pDateExpire, const QString& pNote, const QString& pBarCode,
                            const QString& pNum1, const QString& pNum2,
                            const std::function<QString(qint64)>& barCodeForId, QString& barCode);
    // Sets an item's barcode; returns 0.
    qint64 UpdateBarCodeOperations(const QString& pOpID, const QString& pBarCode);
    // The next number within the container (sNum1) and within the container for the good (sNum2);
    // outside containers both count the good's uncontained items. Returns 0.
    int GetNextNumerators(qint64 fIdConteyner, const QString& goodId, QString& sNum1, QString& sNum2);
    // Deletes one item; returns 0.
    int DeleteEtiketka(const QString& pID);
    // 1 with the item's label values; 0 when there is no such item (only sPrintEtiketka is emptied).
    int GetPrintParams(const QString& pId, ItemPrintFields& fields);
    // 1 with the container's summary label values; 0 when it has no items or its type no summary label
    // (only sPrintEtiketkaBox and sContBarCode are emptied).
    int GetPrintSummParams(const QString& pId, ContainerPrintFields& fields);
    // Fills the contents grid below its header row; the grid row of item pId (0 when pId is 0 or absent).
    int RefreshGoodList(StringGrid& pGreed, qint64 pConteynerId, qint64 pId);
    // Fills the journal grid below its header row with every operation written within the period.
    void ShowJurnal(StringGrid& pGreed, const QDateTime& pDateFrom, const QDateTime& pDateTo);

protected:
    DbSession& session;

private:
    SqlParams insertValues(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                           const QString& pTara, const QString& pPriceOut, const QString& pDate,
                           const QString& pDateExpire, const QString& pNote, const QString& pBarCode,
                           const QString& pNum1, const QString& pNum2) const;
};

#pragma once

#include <QLatin1StringView>

// The statements of the packed-item operations, each whole and written once: the operations run them and
// the benchmarks run exactly the same texts beside them. "?" marks a parameter, bound in the order the
// statement names it; the texts are byte for byte what databases written before have seen, which is why
// their spacing is kept as it is.
namespace OperationsStatements {

// The next number of a good within a container (fAcct 0: outside containers).
inline constexpr QLatin1StringView
    nextNumberOfGood("SELECT (MAX(t1.fNumer2)+1) as fMaxNumer2 FROM tblOperations t1  "
                     "WHERE (t1.fAcct = ?) AND (t1.fGoodId=?) AND (t1.fOperType=8);");

// The next number within a container, whatever the good.
inline constexpr QLatin1StringView
    nextNumberInContainer("SELECT (MAX(t1.fNumer1)+1) as fMaxNumer1 FROM tblOperations t1  "
                          "WHERE (t1.fAcct = ?) AND (t1.fOperType=8);");

// A packed item (type 8): container, good, operator, net, tare, price, packing and expiry day, note, user,
// the moment written, barcode, number within the container, number of the good.
inline constexpr QLatin1StringView insertItem(
    "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerId, fObjectId, fOperatorId,   "
    "fQtty, fTara, fSign, fPriceIn, fPriceOut, fDiscount, fDate, fDateExpire,    fNote, fSrcDocId, "
    "fUserId, fUserRealTime, fBarCode, fNumer1, fNumer2)  "
    "VALUES (8,?,?,1,1,?,?,?,1,0,?,0,?,?,?,0,?,?,?,?,?);");

inline constexpr QLatin1StringView updateItemBarCode("UPDATE tblOperations  SET fBarCode=? WHERE fId = ?;");

// What deleting an item must check first: its container and good.
inline constexpr QLatin1StringView itemScope("SELECT fAcct, fGoodId FROM tblOperations WHERE fId = ?;");

inline constexpr QLatin1StringView deleteItem("DELETE FROM  tblOperations WHERE fId = ?;");

// An item's label values with its good's and its operator's.
inline constexpr QLatin1StringView itemLabel(
    "SELECT t1.fQtty, t1.fTara,(t1.fQtty+t1.fTara)as fGross,  round(t1.fQtty * t1.fPriceOut, 2) as fCost, "
    "t1.fPriceOut, t1.fDate, t1.fDateExpire, t1.fNote, t1.fBarCode,  t2.fCode, t2.fName, t2.fDesc, "
    "t3.fLogin as fOperator, t1.fNumer1, t1.fNumer2,  t2.fDesc1, t2.fDesc2, t2.fDesc3, t2.fDesc4, "
    "t2.fDesc5, t2.fDesc6, t2.fDesc7, t2.fDesc8, t2.fDesc9, t2.fDesc10,  t2.fEtiketka,  t2.fTypeBC  "
    "FROM tblOperations t1  "
    "LEFT JOIN tblGoodName t2 ON T2.fId = t1.fGoodId  "
    "LEFT JOIN tblUsers t3 ON T3.fId = t1.fOperatorId  "
    "WHERE (t1.fId = ?);");

// A container's contents, as its grid shows them.
inline constexpr QLatin1StringView containerContents(
    "SELECT t1.fId, t2.fName, t2.fCode, t1.fBarCode, t1.fQtty, t1.fTara, (t1.fQtty + t1.fTara) AS fGross,  "
    "t1.fPriceOut, round((t1.fQtty * t1.fPriceOut), 2) AS fCostOut, t1.fNumer1  "
    "FROM tblOperations t1  "
    "LEFT JOIN tblGoodName t2 ON (t2.fId = t1.fGoodId) "
    "WHERE (t1.fAcct = ?) AND (t1.fOperType=8);");

} // namespace OperationsStatements

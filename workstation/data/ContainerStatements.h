#pragma once

#include <QLatin1StringView>

// The statements of container types, containers and their totals, each written once for the operations
// and the benchmarks. "?" marks a parameter, bound in the order the statement names it; the texts are
// byte for byte what databases written before have seen, which is why their spacing is kept as it is.
namespace ContainerStatements {

inline constexpr QLatin1StringView
    insertType("INSERT INTO tblBoxName(fBoxName, fBoxDec, fEtiketka, fTypeBC, fFormatBC, fTara) "
               "VALUES (?, ?, ?, ?, ?, ?);");

inline constexpr QLatin1StringView updateType("UPDATE tblBoxName SET fBoxName=?,fBoxDec = ?,fEtiketka = ?,"
                                              "fTypeBC = ?,fFormatBC = ?,fTara = ? WHERE fId = ?;");

inline constexpr QLatin1StringView
    typeList("SELECT fBoxName, fId, fBoxDec, fEtiketka, fTypeBC, fFormatBC, fTara  FROM tblBoxName");

inline constexpr QLatin1StringView typeMenu("SELECT fBoxName, fId, fBoxDec, fEtiketka  FROM tblBoxName");

// What closing a container of the type needs: its own tare and how its barcode is made.
inline constexpr QLatin1StringView
    typeTareAndBarCode("SELECT fTara, fTypeBC, fFormatBC  FROM tblBoxName  WHERE fId = ?;");

// A container: the moment, its type and its operator.
inline constexpr QLatin1StringView
    insertContainer("INSERT INTO tblBox(fDateTime, fNameId, fIsClose, fUserId) VALUES (?,?,'0',?);");

// The same with the good its label names.
inline constexpr QLatin1StringView insertContainerForGood(
    "INSERT INTO tblBox(fDateTime, fNameId, fIsClose, fUserId, fBoxDesc) VALUES (?,?,'0',?,?);");

// Moves an operator's items of a good that are in no container into a container.
inline constexpr QLatin1StringView
    moveLooseItems("UPDATE  tblOperations SET fAcct=? "
                   "WHERE fGoodId = ? AND       fUserId = ? AND       fAcct = '0' AND (fOperType=8);");

// Closing freezes the count, net, total tare, closing moment and barcode.
inline constexpr QLatin1StringView close(
    "UPDATE tblBox SET fIsClose=1, fCount=?, fVes=?, fTara=?, fDateClose=?, fBarCode=? WHERE (fId = ?);");

inline constexpr QLatin1StringView reopen(
    "UPDATE tblBox SET fIsClose=0, fCount=0, fVes=0, fDateClose=0, fTara=0, fBarCode='' WHERE (fId = ?);");

inline constexpr QLatin1StringView isClosed("SELECT t1.fIsClose FROM tblBox t1  WHERE fId = ?;");

// An item outside containers joins no row, and its fIsClose reads "0".
inline constexpr QLatin1StringView isItemsContainerClosed("SELECT t1.fIsClose FROM tblOperations t0  "
                                                          "LEFT JOIN tblBox t1 ON t1.fId = t0.fAcct "
                                                          "WHERE t0.fId = ?;");

// A container's open flag, type name and number, and opening moment.
inline constexpr QLatin1StringView names("SELECT T1.fIsClose, T2.fBoxName, T2.fId, T1.fDateTime  "
                                         "FROM tblBox T1  "
                                         "LEFT JOIN tblBoxName T2 ON T1.fNameId = T2.fId "
                                         "WHERE (t1.fId = ?);");

// The totals summed from a container's items: count, net, gross, cost.
inline constexpr QLatin1StringView totals("SELECT COUNT(t1.fId) as fCount, round(SUM(t1.fQtty), 3) as Qtty, "
                                          "round(SUM(t1.fQtty + t1.fTara), 3) AS fGross,  "
                                          "round(SUM(round((t1.fQtty * t1.fPriceOut), 2)),2) AS fCostOut  "
                                          "FROM tblOperations t1  "
                                          "WHERE (t1.fAcct = ?) AND (t1.fOperType=8);");

// The same totals summed from one operator's items of one good that are in no container.
inline constexpr QLatin1StringView
    looseTotalsSummed("SELECT COUNT(t1.fId) as fCount, round(SUM(t1.fQtty), 3) as Qtty, "
                      "round(SUM(t1.fQtty + t1.fTara), 3) AS fGross,  "
                      "round(SUM(round((t1.fQtty * t1.fPriceOut), 2)),2) AS fCostOut  "
                      "FROM tblOperations t1  "
                      "WHERE (t1.fAcct = 0) AND (t1.fOperType=8) AND (t1.fGoodId=?) AND (t1.fUserId = ?);");

// The same totals as a file that keeps them holds them: whole millionths and kopecks, rounded as the sums
// are.
inline constexpr QLatin1StringView looseTotalsKept(
    "SELECT fCount, round(fQttyMicro / 1000000.0, 3) AS Qtty, round(fGrossMicro / 1000000.0, 3) AS fGross, "
    "round(fCostKop / 100.0, 2) AS fCostOut "
    "FROM tblLooseTotals "
    "WHERE fGoodId = ? AND fUserId = ?;");

// The container list: this statement, then periodFilter (the period's first and last moment) unless every
// container is listed, then the operator's filter, then ';'.
inline constexpr QLatin1StringView list(
    "SELECT t1.fId, ( t2.fBoxName  ) as fNameBoxCompl, t1.fDateTime, t1.fIsClose, t1.fDateClose, t1.fVes, "
    "t1.fCount, t3.fLogin, t1.fBoxDesc as fBoxGoodName "
    "FROM tblBox t1  "
    "LEFT JOIN tblUsers t3 ON t3.fId = t1.fUserId  "
    "LEFT JOIN tblBoxName t2 ON t2.fId = t1.fNameId ");
inline constexpr QLatin1StringView listPeriodFilter("WHERE (fDateTime >= ?) AND ( fDateTime <= ?)");
inline constexpr QLatin1StringView listOperatorFilter("WHERE t1.fUserId=?");
inline constexpr QLatin1StringView listAndOperatorFilter(" AND (t1.fUserId=?)");

} // namespace ContainerStatements

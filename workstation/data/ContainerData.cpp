#include "ContainerData.h"

#include "DbError.h"
#include "DisplayText.h"
#include "GoodsData.h"
#include "GridRows.h"
#include "NumberText.h"
#include "SqlDialect.h"
#include "data/BarCodeTemplate.h"

#include <cmath>

namespace {

const QString totalsColumns =
    QStringLiteral("SELECT COUNT(t1.fId) as fCount, round(SUM(t1.fQtty), 3) as Qtty, round(SUM(t1.fQtty + "
                   "t1.fTara), 3) AS fGross,  round(SUM(round((t1.fQtty * t1.fPriceOut), 2)),2) AS fCostOut  "
                   "FROM tblOperations t1  ");

double numberOf(const QString& text) {
    const SqlValue value = NumberText::toSqlNumber(text);
    if (const auto* whole = std::get_if<qint64>(&value))
        return double(*whole);
    return std::get<double>(value);
}

QString signedInOperator(const DbSession& session) {
    if (!session.host)
        throw DbError(QStringLiteral("Оператор не определён."));
    return session.host->GlobalUserId();
}

QString orZero(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

int readTotals(SqlDatabase& db, const QString& where, const SqlParams& params, ContainerState& state) {
    state.sCount = state.sVesNetto = state.sVesGross = state.sCost = QStringLiteral("0");
    const QueryResult totals = db.query(totalsColumns + where, params);
    if (totals.isEmpty())
        return 0;
    // SUM over no items reads empty; the totals of an empty container are "0".
    state.sCount = orZero(totals.value(0, 0));
    state.sVesNetto = orZero(totals.value(0, 1));
    state.sVesGross = orZero(totals.value(0, 2));
    state.sCost = orZero(totals.value(0, 3));
    return 1;
}

} // namespace

qint64 ContainerData::createBoxName(const QString& pName, const QString& pDec, const QString& pFile,
                                    const QString& pTypeBC, const QString& pShablonBC, const QString& pTara) {
    const SqlParams values{
        pName, pDec, pFile, NumberText::toSqlNumber(pTypeBC), pShablonBC, NumberText::toSqlNumber(pTara)};
    return session.db.writeInTransaction(
        QStringLiteral("INSERT INTO tblBoxName(fBoxName, fBoxDec, fEtiketka, fTypeBC, fFormatBC, fTara) "
                       "VALUES (?, ?, ?, ?, ?, ?);"),
        values);
}

qint64 ContainerData::updateBoxName(const QString& pId, const QString& pName, const QString& pDec,
                                    const QString& pFile, const QString& pTypeBC, const QString& pShablonBC,
                                    const QString& pTara) {
    const SqlParams values{pName,
                           pDec,
                           pFile,
                           NumberText::toSqlNumber(pTypeBC),
                           pShablonBC,
                           NumberText::toSqlNumber(pTara),
                           NumberText::toSqlNumber(pId)};
    return session.db.writeInTransaction(
        QStringLiteral("UPDATE tblBoxName SET fBoxName=?,fBoxDec = ?,fEtiketka = ?,fTypeBC = ?,"
                       "fFormatBC = ?,fTara = ? WHERE fId = ?;"),
        values);
}

void ContainerData::selectBoxNameToList(StringGrid& list, qint64 selectPos) {
    list.clear();
    list.setColumnCount(7);
    const QueryResult rows = session.db.query(QStringLiteral(
        "SELECT fBoxName, fId, fBoxDec, fEtiketka, fTypeBC, fFormatBC, fTara  FROM tblBoxName"));
    const QString selectText = QString::number(selectPos);
    for (int r = 0; r < rows.rowCount(); ++r) {
        list.appendRow({rows.value(r, 1), rows.value(r, 0), rows.value(r, 2), rows.value(r, 3),
                        rows.value(r, 4), rows.value(r, 5), rows.value(r, 6)});
        if (selectPos != 0 && list.selectedRow < 0 && rows.value(r, 1) == selectText)
            list.selectedRow = r;
    }
}

void ContainerData::selectBoxNameToMeny(QVector<MenuEntry>& pPopupMenu1) {
    pPopupMenu1.clear();
    const QueryResult rows =
        session.db.query(QStringLiteral("SELECT fBoxName, fId, fBoxDec, fEtiketka  FROM tblBoxName"));
    for (int r = 0; r < rows.rowCount(); ++r)
        pPopupMenu1.append({rows.value(r, 0), rows.value(r, 1).toLongLong()});
}

double ContainerData::GetConteinerTaraAndBC(const QString& pContainerNameId, double& pTara, QString& pBCType,
                                            QString& pBCShablon) {
    const QueryResult rows =
        session.db.query(QStringLiteral("SELECT fTara, fTypeBC, fFormatBC  FROM tblBoxName  WHERE fId = ?;"),
                         {NumberText::toSqlNumber(pContainerNameId)});
    if (!rows.isEmpty()) {
        pTara = numberOf(rows.value(0, 0));
        pBCType = rows.value(0, 1);
        pBCShablon = rows.value(0, 2);
    }
    return 0;
}

qint64 ContainerData::createBox(const QString& pIdName) {
    const SqlParams values{NumberText::toSqlSerial(QDateTime::currentDateTime()),
                           NumberText::toSqlNumber(pIdName),
                           NumberText::toSqlNumber(signedInOperator(session))};
    return session.db.writeInTransaction(
        QStringLiteral("INSERT INTO tblBox(fDateTime, fNameId, fIsClose, fUserId) VALUES (?,?,'0',?);"),
        values);
}

qint64 ContainerData::createBoxForGoodId(const QString& pIdGood, const QString& pIdName,
                                         QString& psShablonBarCode) {
    psShablonBarCode.clear();
    GoodParameters good;
    GoodsData goods(session);
    if (goods.GetGoodParameters(pIdGood, good))
        psShablonBarCode = good.sShablonBarCode;
    // The label names the good by its tenth print field when it has one.
    const QString description = good.sMemo10.isEmpty() ? good.sName : good.sMemo10;
    const SqlParams values{NumberText::toSqlSerial(QDateTime::currentDateTime()),
                           NumberText::toSqlNumber(pIdName),
                           NumberText::toSqlNumber(signedInOperator(session)), description};
    return session.db.writeInTransaction(
        QStringLiteral("INSERT INTO tblBox(fDateTime, fNameId, fIsClose, fUserId, fBoxDesc) VALUES "
                       "(?,?,'0',?,?);"),
        values);
}

qint64 ContainerData::UpdateGoodInNewConteyner0(const QString& pUserId, const QString& pGoodId,
                                                const QString& pContainerId) {
    const SqlParams values{NumberText::toSqlNumber(pContainerId), NumberText::toSqlNumber(orZero(pGoodId)),
                           NumberText::toSqlNumber(pUserId)};
    return session.db.writeInTransaction(
        QStringLiteral("UPDATE  tblOperations SET fAcct=? WHERE fGoodId = ? AND       fUserId = ? AND"
                       "       fAcct = '0' AND (fOperType=8);"),
        values);
}

int ContainerData::CloseConteyner(qint64 pId, const QString& sShablonBarCode) {
    // The totals are read and stored in one transaction with the container locked: an item another
    // station packs meanwhile goes in before (and is counted) or is refused as closed.
    Transaction transaction(session.db);
    lockNumberedScope(session.db, pId, 0);
    ContainerState state;
    GetConteinerState(pId, state);
    double typeTare = 0;
    QString kind;
    QString barcodeTemplate;
    GetConteinerTaraAndBC(QString::number(state.containerNameId), typeTare, kind, barcodeTemplate);
    if (barcodeTemplate == BarCodeTemplate::CopyKeyword)
        barcodeTemplate = sShablonBarCode;
    if (!session.host)
        throw DbError(QStringLiteral("Время закрытия контейнера не определено."));
    const QDateTime closingTime = session.host->containerClosingTime();

    const double net = numberOf(state.sVesNetto);
    const QString barCode = barcodeTemplate.isEmpty()
                                ? QString()
                                : GetActivBarCodeBox(pId, kind, barcodeTemplate, net, numberOf(state.sCost));
    // The container's own tare is counted once, on top of the items' tares.
    const double totalTare =
        double(BarCodeTemplate::roundHalfEven((numberOf(state.sVesGross) + typeTare - net) * 10000)) / 10000;

    const SqlParams values{NumberText::toSqlNumber(state.sCount),
                           NumberText::toSqlNumber(state.sVesNetto),
                           NumberText::toSqlNumber(NumberText::generalForm(totalTare)),
                           NumberText::toSqlSerial(closingTime),
                           barCode,
                           pId};
    session.db.exec(QStringLiteral("UPDATE tblBox SET fIsClose=1, fCount=?, fVes=?, fTara=?, fDateClose=?, "
                                   "fBarCode=? WHERE (fId = ?);"),
                    values);
    announceWrite(session.db);
    transaction.commit();
    return 1;
}

int ContainerData::OpenConteyner(qint64 pId) {
    Transaction transaction(session.db);
    session.db.exec(QStringLiteral("UPDATE tblBox SET fIsClose=0, fCount=0, fVes=0, fDateClose=0, fTara=0, "
                                   "fBarCode='' WHERE (fId = ?);"),
                    {pId});
    transaction.commit();
    return 1;
}

bool ContainerData::ifConteynerClosed(qint64 pId) {
    const QueryResult rows =
        session.db.query(QStringLiteral("SELECT t1.fIsClose FROM tblBox t1  WHERE fId = ?;"), {pId});
    return !rows.isEmpty() && rows.value(0, 0) != u"0";
}

bool ContainerData::ifGoodInConteynerClosed(const QString& pId) {
    // An item outside containers joins no row, and its fIsClose reads "0".
    const QueryResult rows =
        session.db.query(QStringLiteral("SELECT t1.fIsClose FROM tblOperations t0  LEFT JOIN "
                                        "tblBox t1 ON t1.fId = t0.fAcct WHERE t0.fId = ?;"),
                         {NumberText::toSqlNumber(pId)});
    return !rows.isEmpty() && rows.value(0, 0) != u"0";
}

int ContainerData::GetConteinerStateNames(qint64 containerId, QString& sName, qint64& containerNameId,
                                          bool& isOpened, QString& sDateOpen) {
    sName.clear();
    isOpened = false;
    containerNameId = 0;
    const QueryResult rows = session.db.query(
        QStringLiteral("SELECT T1.fIsClose, T2.fBoxName, T2.fId, T1.fDateTime  FROM tblBox T1  LEFT JOIN "
                       "tblBoxName T2 ON T1.fNameId = T2.fId WHERE (t1.fId = ?);"),
        {containerId});
    if (rows.isEmpty())
        return 0;
    sName = rows.value(0, 1);
    isOpened = rows.value(0, 0) != u"1";
    containerNameId = rows.value(0, 2).toLongLong();
    sDateOpen = DisplayText::dateTime(rows.value(0, 3));
    return 1;
}

int ContainerData::GetConteinerState(qint64 containerId, ContainerState& state) {
    GetConteinerStateNames(containerId, state.sName, state.containerNameId, state.isOpened, state.sDateOpen);
    return readTotals(session.db, QStringLiteral("WHERE (t1.fAcct = ?) AND (t1.fOperType=8);"), {containerId},
                      state);
}

int ContainerData::GetConteinerStateCont0(const QString& pUserId, const QString& pGoodId,
                                          ContainerState& state) {
    state.sName.clear();
    state.containerNameId = 0;
    state.isOpened = false;
    const SqlParams params{NumberText::toSqlNumber(orZero(pGoodId)), NumberText::toSqlNumber(pUserId)};
    if (!session.looseTotalsKept)
        return readTotals(session.db,
                          QStringLiteral("WHERE (t1.fAcct = 0) AND (t1.fOperType=8) AND (t1.fGoodId=?) AND "
                                         "(t1.fUserId = ?);"),
                          params, state);
    // The file keeps these totals up to date with every write, so a good packed a million times reads
    // them as quickly as a new one. They read as the sums above would: whole millionths and kopecks
    // rounded as the sums are; no row is no item yet.
    state.sCount = state.sVesNetto = state.sVesGross = state.sCost = QStringLiteral("0");
    const QueryResult totals = session.db.query(
        QStringLiteral("SELECT fCount, round(fQttyMicro / 1000000.0, 3) AS Qtty, round(fGrossMicro / "
                       "1000000.0, 3) AS fGross, round(fCostKop / 100.0, 2) AS fCostOut FROM tblLooseTotals "
                       "WHERE fGoodId = ? AND fUserId = ?;"),
        params);
    if (!totals.isEmpty() && totals.value(0, 0) != u"0") {
        state.sCount = totals.value(0, 0);
        state.sVesNetto = totals.value(0, 1);
        state.sVesGross = totals.value(0, 2);
        state.sCost = totals.value(0, 3);
    }
    return 1;
}

QString ContainerData::GetActivBarCodeBox(qint64 pId, const QString& pEAN13, const QString& pShablonBarCode,
                                          double vesForSave, double pCost) {
    return BarCodeTemplate::composeBox(pShablonBarCode, pEAN13, pId, vesForSave, pCost);
}

QString ContainerData::containerListStatement(bool showAll, bool oneUser) {
    QString sql = QStringLiteral(
        "SELECT t1.fId, ( t2.fBoxName  ) as fNameBoxCompl, t1.fDateTime, t1.fIsClose, t1.fDateClose, "
        "t1.fVes, "
        "t1.fCount, t3.fLogin, t1.fBoxDesc as fBoxGoodName FROM tblBox t1  LEFT JOIN tblUsers t3 ON t3.fId = "
        "t1.fUserId  LEFT JOIN tblBoxName t2 ON t2.fId = t1.fNameId ");
    if (!showAll)
        sql += QStringLiteral("WHERE (fDateTime >= ?) AND ( fDateTime <= ?)");
    if (oneUser)
        sql += showAll ? QStringLiteral("WHERE t1.fUserId=?") : QStringLiteral(" AND (t1.fUserId=?)");
    return sql + u';';
}

int ContainerData::refreshConteyner(StringGrid& grid, const QDateTime& pDateFrom, const QDateTime& pDateTo,
                                    qint64 pId, bool showAll, const QString& pUserId) {
    SqlParams params;
    if (!showAll) {
        params.push_back(NumberText::toSqlSerial(pDateFrom));
        params.push_back(NumberText::toSqlSerial(pDateTo));
    }
    if (!pUserId.isEmpty())
        params.push_back(NumberText::toSqlNumber(pUserId));
    const QueryResult rows = session.db.query(containerListStatement(showAll, !pUserId.isEmpty()), params);
    if (rows.isEmpty()) {
        GridRows::leaveOneEmptyRow(grid);
        return 0;
    }
    GridRows::keepHeaderOnly(grid);
    double totalWeight = 0;
    qint64 totalCount = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const bool closed = rows.value(r, 3) != u"0";
        const QString typeName = rows.value(r, 1);
        const QString goodName = rows.value(r, 8);
        // An open container shows what is in it so far, so the list follows the packing tables.
        ContainerState running;
        if (!closed)
            readTotals(session.db, QStringLiteral("WHERE (t1.fAcct = ?) AND (t1.fOperType=8);"),
                       {rows.value(r, 0).toLongLong()}, running);
        const QString weight = closed ? rows.value(r, 5) : running.sVesNetto;
        const QString count = closed ? rows.value(r, 6) : running.sCount;
        totalWeight += weight.toDouble();
        totalCount += count.toLongLong();
        grid.appendRow({rows.value(r, 0), DisplayText::dateTime(rows.value(r, 2)),
                        goodName.isEmpty() ? typeName : goodName + QStringLiteral(" [") + typeName + u']',
                        DisplayText::decimalComma(weight), count,
                        closed ? DisplayText::dateTime(rows.value(r, 4)) : QStringLiteral("открыт"),
                        rows.value(r, 7)});
    }
    // The totals row has no number, so no action takes it for a container.
    grid.appendRow({QString(), QString(), QStringLiteral("Итого: %1").arg(rows.rowCount()),
                    DisplayText::decimalComma(NumberText::generalForm(std::round(totalWeight * 1000) / 1000)),
                    QString::number(totalCount), QString(), QString()});
    return GridRows::rowOfId(grid, pId);
}

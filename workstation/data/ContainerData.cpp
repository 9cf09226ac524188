#include "ContainerData.h"

#include "ContainerStatements.h"
#include "DbError.h"
#include "DisplayText.h"
#include "GoodsData.h"
#include "GridRows.h"
#include "NumberText.h"
#include "SqlDialect.h"
#include "packing/BarCodeTemplate.h"

#include <cmath>

namespace {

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

int readTotals(SqlDatabase& db, const QString& statement, const SqlParams& params, ContainerState& state) {
    state.sCount = state.sVesNetto = state.sVesGross = state.sCost = QStringLiteral("0");
    const QueryResult totals = db.query(statement, params);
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
    return session.db.writeInTransaction(ContainerStatements::insertType, values);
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
    return session.db.writeInTransaction(ContainerStatements::updateType, values);
}

void ContainerData::selectBoxNameToList(StringGrid& list, qint64 selectPos) {
    list.clear();
    list.setColumnCount(7);
    const QueryResult rows = session.db.query(ContainerStatements::typeList);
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
    const QueryResult rows = session.db.query(ContainerStatements::typeMenu);
    for (int r = 0; r < rows.rowCount(); ++r)
        pPopupMenu1.append({rows.value(r, 0), rows.value(r, 1).toLongLong()});
}

double ContainerData::GetConteinerTaraAndBC(const QString& pContainerNameId, double& pTara, QString& pBCType,
                                            QString& pBCShablon) {
    const QueryResult rows = session.db.query(ContainerStatements::typeTareAndBarCode,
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
    return session.db.writeInTransaction(ContainerStatements::insertContainer, values);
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
    return session.db.writeInTransaction(ContainerStatements::insertContainerForGood, values);
}

qint64 ContainerData::UpdateGoodInNewConteyner0(const QString& pUserId, const QString& pGoodId,
                                                const QString& pContainerId) {
    const SqlParams values{NumberText::toSqlNumber(pContainerId), NumberText::toSqlNumber(orZero(pGoodId)),
                           NumberText::toSqlNumber(pUserId)};
    return session.db.writeInTransaction(ContainerStatements::moveLooseItems, values);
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
    session.db.exec(ContainerStatements::close, values);
    announceWrite(session.db);
    transaction.commit();
    return 1;
}

int ContainerData::OpenConteyner(qint64 pId) {
    Transaction transaction(session.db);
    session.db.exec(ContainerStatements::reopen, {pId});
    transaction.commit();
    return 1;
}

bool ContainerData::ifConteynerClosed(qint64 pId) {
    const QueryResult rows = session.db.query(ContainerStatements::isClosed, {pId});
    return !rows.isEmpty() && rows.value(0, 0) != u"0";
}

bool ContainerData::ifGoodInConteynerClosed(const QString& pId) {
    const QueryResult rows =
        session.db.query(ContainerStatements::isItemsContainerClosed, {NumberText::toSqlNumber(pId)});
    return !rows.isEmpty() && rows.value(0, 0) != u"0";
}

int ContainerData::GetConteinerStateNames(qint64 containerId, QString& sName, qint64& containerNameId,
                                          bool& isOpened, QString& sDateOpen) {
    sName.clear();
    isOpened = false;
    containerNameId = 0;
    const QueryResult rows = session.db.query(ContainerStatements::names, {containerId});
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
    return readTotals(session.db, ContainerStatements::totals, {containerId}, state);
}

int ContainerData::GetConteinerStateCont0(const QString& pUserId, const QString& pGoodId,
                                          ContainerState& state) {
    state.sName.clear();
    state.containerNameId = 0;
    state.isOpened = false;
    const SqlParams params{NumberText::toSqlNumber(orZero(pGoodId)), NumberText::toSqlNumber(pUserId)};
    if (!session.looseTotalsKept)
        return readTotals(session.db, ContainerStatements::looseTotalsSummed, params, state);
    // The file keeps these totals up to date with every write, so a good packed a million times reads
    // them as quickly as a new one. They read as the sums above would: whole millionths and kopecks
    // rounded as the sums are; no row is no item yet.
    state.sCount = state.sVesNetto = state.sVesGross = state.sCost = QStringLiteral("0");
    const QueryResult totals = session.db.query(ContainerStatements::looseTotalsKept, params);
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
    QString sql = ContainerStatements::list;
    if (!showAll)
        sql += ContainerStatements::listPeriodFilter;
    if (oneUser)
        sql += showAll ? ContainerStatements::listOperatorFilter : ContainerStatements::listAndOperatorFilter;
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
            readTotals(session.db, ContainerStatements::totals, {rows.value(r, 0).toLongLong()}, running);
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

/*
 * Implements ContainerData's operations by binding parameters to the ContainerStatements texts and
 * running them on session.db; texts from the caller become SQL numbers through NumberText. Single
 * writes go through writeInTransaction, whose result the creating methods return as the new row's
 * id. Closing opens its own Transaction, locks the container, reads its state and type, composes
 * the barcode through BarCodeTemplate and stores the frozen totals before committing. Live totals
 * reach a ContainerState through setTotals, either summed from the items or read from the kept
 * loose totals when session.looseTotalsKept is set.
 */
#include "ContainerData.h"

#include "ContainerStatements.h"
#include "DbError.h"
#include "DisplayText.h"
#include "GoodsData.h"
#include "GridRows.h"
#include "NumberText.h"
#include "SqlDialect.h"
#include "data/BarCodeTemplate.h"

#include <cmath>

namespace {

// Turns an engine total such as "12.345" or "2" into a double; a text that reads as a whole number
// arrives as qint64 and is widened.
double numberOf(const QString& text) {
    const SqlValue value = NumberText::toSqlNumber(text);
    if (const auto* whole = std::get_if<qint64>(&value))
        return double(*whole);
    return std::get<double>(value);
}

// Throws DbError when the session has no host, so operations that record the operator stop before
// writing anything.
QString signedInOperator(const DbSession& session) {
    if (!session.host)
        throw DbError(QStringLiteral("Оператор не определён."));
    return session.host->GlobalUserId();
}

// Lets an empty good id bind as the number 0 instead of an empty text.
QString orZero(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Sets the totals of state from the first row of a totals statement (count, net, gross, cost); "0" for
// each when it reads none.
void setTotals(ContainerState& state, const QueryResult& totals) {
    // SUM over no items reads empty; the totals of an empty container are "0".
    const auto total = [&totals](int column) {
        // SUM over no rows reads empty, so an empty cell also becomes "0".
        return totals.isEmpty() ? QStringLiteral("0") : orZero(totals.value(0, column));
    };
    state.sCount = total(0);
    state.sVesNetto = total(1);
    state.sVesGross = total(2);
    state.sCost = total(3);
}

} // namespace

qint64 ContainerData::createBoxName(const QString& pName, const QString& pDec, const QString& pFile,
                                    const QString& pTypeBC, const QString& pShablonBC, const QString& pTara) {
    // Bound in insertType's column order; only the barcode kind and the tare are converted to
    // numbers, the rest stay text.
    const SqlParams values{
        pName, pDec, pFile, NumberText::toSqlNumber(pTypeBC), pShablonBC, NumberText::toSqlNumber(pTara)};
    return session.db.writeInTransaction(ContainerStatements::insertType, values);
}

void ContainerData::updateBoxName(const QString& pId, const QString& pName, const QString& pDec,
                                  const QString& pFile, const QString& pTypeBC, const QString& pShablonBC,
                                  const QString& pTara) {
    // pId comes last because the WHERE clause holds the seventh "?".
    const SqlParams values{pName,
                           pDec,
                           pFile,
                           NumberText::toSqlNumber(pTypeBC),
                           pShablonBC,
                           NumberText::toSqlNumber(pTara),
                           NumberText::toSqlNumber(pId)};
    session.db.writeInTransaction(ContainerStatements::updateType, values);
}

void ContainerData::selectBoxNameToList(StringGrid& list, qint64 selectPos) {
    list.clear();
    list.setColumnCount(7);
    const QueryResult rows = session.db.query(ContainerStatements::typeList);
    const QString selectText = QString::number(selectPos);
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The statement reads fBoxName first, but the grid puts fId first as the row's caption.
        list.appendRow({rows.value(r, 1), rows.value(r, 0), rows.value(r, 2), rows.value(r, 3),
                        rows.value(r, 4), rows.value(r, 5), rows.value(r, 6)});
        // Only the first row whose id equals selectPos is selected, and none when selectPos is 0.
        if (selectPos != 0 && list.selectedRow < 0 && rows.value(r, 1) == selectText)
            list.selectedRow = r;
    }
}

QVector<MenuEntry> ContainerData::selectBoxNameToMeny() {
    const QueryResult rows = session.db.query(ContainerStatements::typeMenu);
    QVector<MenuEntry> entries;
    for (int r = 0; r < rows.rowCount(); ++r)
        entries.append({rows.value(r, 0), rows.value(r, 1).toLongLong()});
    return entries;
}

std::optional<ContainerData::TypeBarCode>
ContainerData::GetConteinerTaraAndBC(const QString& pContainerNameId) {
    const QueryResult rows = session.db.query(ContainerStatements::typeTareAndBarCode,
                                              {NumberText::toSqlNumber(pContainerNameId)});
    if (rows.isEmpty())
        return std::nullopt;
    // Columns follow typeTareAndBarCode: tare, kind, template.
    return TypeBarCode{numberOf(rows.value(0, 0)), rows.value(0, 1), rows.value(0, 2)};
}

qint64 ContainerData::createBox(const QString& pIdName) {
    // The opening moment is the current time as a serial number, not the host's closing date.
    const SqlParams values{NumberText::toSqlSerial(QDateTime::currentDateTime()),
                           NumberText::toSqlNumber(pIdName),
                           NumberText::toSqlNumber(signedInOperator(session))};
    return session.db.writeInTransaction(ContainerStatements::insertContainer, values);
}

ContainerData::GoodContainer ContainerData::createBoxForGoodId(const QString& pIdGood,
                                                               const QString& pIdName) {
    GoodContainer made;
    // An unknown good yields default parameters, so the container gets an empty barcode template.
    const GoodParameters good = GoodsData(session).GetGoodParameters(pIdGood).value_or(GoodParameters());
    made.goodBarCodeTemplate = good.sShablonBarCode;
    // The label names the good by its tenth print field when it has one.
    const QString description = good.sMemo10.isEmpty() ? good.sName : good.sMemo10;
    const SqlParams values{NumberText::toSqlSerial(QDateTime::currentDateTime()),
                           NumberText::toSqlNumber(pIdName),
                           NumberText::toSqlNumber(signedInOperator(session)), description};
    made.id = session.db.writeInTransaction(ContainerStatements::insertContainerForGood, values);
    return made;
}

void ContainerData::UpdateGoodInNewConteyner0(const QString& pUserId, const QString& pGoodId,
                                              const QString& pContainerId) {
    // Order follows moveLooseItems: target container, good, operator; an empty good id binds as
    // good 0.
    const SqlParams values{NumberText::toSqlNumber(pContainerId), NumberText::toSqlNumber(orZero(pGoodId)),
                           NumberText::toSqlNumber(pUserId)};
    session.db.writeInTransaction(ContainerStatements::moveLooseItems, values);
}

void ContainerData::CloseConteyner(qint64 pId, const QString& sShablonBarCode) {
    // The totals are read and stored in one transaction with the container locked: an item another
    // station packs meanwhile goes in before (and is counted) or is refused as closed.
    Transaction transaction(session.db);
    // Locking before reading keeps the totals from changing between the read and the update.
    lockNumberedScope(session.db, pId, 0);
    const ContainerState state = GetConteinerState(pId);
    const TypeBarCode type =
        GetConteinerTaraAndBC(QString::number(state.containerNameId)).value_or(TypeBarCode());
    QString barcodeTemplate = type.pattern;
    // "COPY" takes the template the caller passes, such as the good's template from
    // createBoxForGoodId.
    if (barcodeTemplate == BarCodeTemplate::CopyKeyword)
        barcodeTemplate = sShablonBarCode;
    // Checked before the update, so a missing host leaves the container open and unwritten.
    if (!session.host)
        throw DbError(QStringLiteral("Время закрытия контейнера не определено."));
    const QDateTime closingTime = session.host->containerClosingTime();

    const double net = numberOf(state.sVesNetto);
    // The template's A is the container id, W the net in grams, S the cost in kopecks.
    const QString barCode =
        barcodeTemplate.isEmpty()
            ? QString()
            : BarCodeTemplate::composeBox(barcodeTemplate, type.kind, pId, net, numberOf(state.sCost));
    // The container's own tare is counted once, on top of the items' tares.
    const double totalTare =
        double(BarCodeTemplate::roundHalfEven((numberOf(state.sVesGross) + type.tare - net) * 10000)) / 10000;

    // Values follow the close statement's markers, with the container id last for its WHERE
    // clause.
    const SqlParams values{NumberText::toSqlNumber(state.sCount),
                           NumberText::toSqlNumber(state.sVesNetto),
                           NumberText::toSqlNumber(NumberText::generalForm(totalTare)),
                           NumberText::toSqlSerial(closingTime),
                           barCode,
                           pId};
    session.db.exec(ContainerStatements::close, values);
    announceWrite(session.db);
    transaction.commit();
}

void ContainerData::OpenConteyner(qint64 pId) {
    Transaction transaction(session.db);
    // reopen zeroes the count, weight, tare, closing time and barcode that closing stored.
    session.db.exec(ContainerStatements::reopen, {pId});
    transaction.commit();
}

bool ContainerData::ifConteynerClosed(qint64 pId) {
    const QueryResult rows = session.db.query(ContainerStatements::isClosed, {pId});
    // A missing container reads as not closed; any flag other than "0" reads as closed.
    return !rows.isEmpty() && rows.value(0, 0) != u"0";
}

bool ContainerData::ifGoodInConteynerClosed(const QString& pId) {
    const QueryResult rows =
        session.db.query(ContainerStatements::isItemsContainerClosed, {NumberText::toSqlNumber(pId)});
    // An unknown item or one outside containers reads as not closed.
    return !rows.isEmpty() && rows.value(0, 0) != u"0";
}

ContainerState ContainerData::GetConteinerState(qint64 containerId) {
    ContainerState state;
    const QueryResult rows = session.db.query(ContainerStatements::names, {containerId});
    if (!rows.isEmpty()) {
        state.sName = rows.value(0, 1);
        // Any flag other than "1" counts as open here.
        state.isOpened = rows.value(0, 0) != u"1";
        state.containerNameId = rows.value(0, 2).toLongLong();
        state.sDateOpen = DisplayText::dateTime(rows.value(0, 3));
    }
    // Totals are read even for an unknown container, which then shows "0" for each.
    setTotals(state, session.db.query(ContainerStatements::totals, {containerId}));
    return state;
}

ContainerState ContainerData::GetConteinerStateCont0(const QString& pUserId, const QString& pGoodId) {
    ContainerState state;
    const SqlParams params{NumberText::toSqlNumber(orZero(pGoodId)), NumberText::toSqlNumber(pUserId)};
    // Without the kept table the totals are summed from every loose item of the good and operator.
    if (!session.looseTotalsKept) {
        setTotals(state, session.db.query(ContainerStatements::looseTotalsSummed, params));
        return state;
    }
    // The file keeps these totals up to date with every write, so a good packed a million times reads
    // them as quickly as a new one; no row is no item yet.
    const QueryResult totals = session.db.query(ContainerStatements::looseTotalsKept, params);
    // A row with a count of "0" reads as no row, so both paths give "0" for an emptied good.
    setTotals(state, totals.isEmpty() || totals.value(0, 0) == u"0" ? QueryResult() : totals);
    return state;
}

QString ContainerData::containerListStatement(bool showAll, bool oneUser) {
    // For example, a period and one operator give list, then the period filter, then " AND
    // (t1.fUserId=?)", then ";"; showAll with one operator gives list, "WHERE t1.fUserId=?", ";".
    QString sql = ContainerStatements::list;
    if (!showAll)
        sql += ContainerStatements::listPeriodFilter;
    if (oneUser)
        sql += showAll ? ContainerStatements::listOperatorFilter : ContainerStatements::listAndOperatorFilter;
    return sql + u';';
}

int ContainerData::refreshConteyner(StringGrid& grid, const QDateTime& pDateFrom, const QDateTime& pDateTo,
                                    qint64 pId, bool showAll, const QString& pUserId) {
    // Parameters are pushed in the order containerListStatement appends its filters: period bounds
    // first, then the operator.
    SqlParams params;
    if (!showAll) {
        params.push_back(NumberText::toSqlSerial(pDateFrom));
        params.push_back(NumberText::toSqlSerial(pDateTo));
    }
    if (!pUserId.isEmpty())
        params.push_back(NumberText::toSqlNumber(pUserId));
    const QueryResult rows = session.db.query(containerListStatement(showAll, !pUserId.isEmpty()), params);
    if (rows.isEmpty()) {
        // With no containers the grid keeps one empty row and nothing is selected.
        GridRows::leaveOneEmptyRow(grid);
        return 0;
    }
    GridRows::keepHeaderOnly(grid);
    double totalWeight = 0;
    qint64 totalCount = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Here any flag other than "0" counts as closed, unlike GetConteinerState's test against
        // "1".
        const bool closed = rows.value(r, 3) != u"0";
        const QString typeName = rows.value(r, 1);
        const QString goodName = rows.value(r, 8);
        // An open container shows what is in it so far, so the list follows the packing tables.
        ContainerState running;
        // Each open row costs one totals query.
        if (!closed)
            setTotals(running,
                      session.db.query(ContainerStatements::totals, {rows.value(r, 0).toLongLong()}));
        // A closed container shows the net and count frozen when it was closed.
        const QString weight = closed ? rows.value(r, 5) : running.sVesNetto;
        const QString count = closed ? rows.value(r, 6) : running.sCount;
        totalWeight += weight.toDouble();
        totalCount += count.toLongLong();
        // Columns: number, opening time, good and type name, net with a decimal comma, count,
        // closing time or "открыт", operator login.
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
    // The row of container pId, 0 when it is 0 or not in the list.
    return GridRows::rowOfId(grid, pId);
}

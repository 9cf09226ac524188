/*
 * Reads and writes the operations table, whose rows are packed items: adding an item with its
 * running numbers, changing its barcode, deleting it, reading the fields of an item's label and of
 * a container's summary label, and filling grids with a container's contents or with the journal
 * of a period. Every number arriving as text goes through NumberText::toSqlNumber, so a text that
 * is no number throws DbError before anything is written. Adding and deleting an item first lock
 * the numbered scope through lockNumberedScope, then check the container and write, and call
 * announceWrite before the commit. The journal is streamed into JournalRows through a
 * JournalRows::Reader, with one reader for each statement run.
 */
#include "OperationsData.h"

#include "ContainerData.h"
#include "DbError.h"
#include "DisplayText.h"
#include "GridRows.h"
#include "JournalRows.h"
#include "NumberText.h"
#include "OperationsStatements.h"
#include "SqlDialect.h"
#include "UsersData.h"

#include <optional>
#include <utility>

namespace {

// Labels show whole weights and prices with a decimal part: 1 -> 1.0, 25 -> 25.00.
QString withDecimals(const QString& number, const QString& decimals) {
    return number.contains(u'.') ? number : number + decimals;
}
QString withOneDecimal(const QString& number) {
    return withDecimals(number, QStringLiteral(".0"));
}
QString withTwoDecimals(const QString& number) {
    return withDecimals(number, QStringLiteral(".00"));
}

// A number in the next-number form: "1" when the query read empty (no items yet).
QString nextNumber(SqlDatabase& db, const QString& sql, const SqlParams& params) {
    const QueryResult rows = db.query(sql, params);
    const QString value = rows.isEmpty() ? QString() : rows.value(0, 0);
    // A query that returns no row, or one whose value reads empty, gives "1", so the first item of
    // a scope is numbered 1.
    return value.isEmpty() ? QStringLiteral("1") : value;
}

} // namespace

// The fourteen values in the placeholder order of OperationsStatements::insertItem: the operator's
// id is bound twice, and the moment of writing is taken now as a day serial. Every conversion
// happens here, before any write, so a bad text throws with nothing stored.
SqlParams OperationsData::insertValues(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                                       const QString& pTara, const QString& pPriceOut, const QString& pDate,
                                       const QString& pDateExpire, const QString& pNote,
                                       const QString& pBarCode, const QString& pNum1,
                                       const QString& pNum2) const {
    // Without a host there is no operator id to bind, so nothing is converted.
    if (!session.host)
        throw DbError(QStringLiteral("Оператор не определён."));
    const SqlValue operatorId = NumberText::toSqlNumber(session.host->GlobalUserId());
    return {NumberText::toSqlNumber(pBoxId),
            NumberText::toSqlNumber(pGoodId),
            operatorId,
            NumberText::toSqlNumber(pQtty),
            NumberText::toSqlNumber(pTara),
            NumberText::toSqlNumber(pPriceOut),
            NumberText::toSqlNumber(pDate),
            NumberText::toSqlNumber(pDateExpire),
            pNote,
            operatorId,
            NumberText::toSqlSerial(QDateTime::currentDateTime()),
            pBarCode,
            NumberText::toSqlNumber(pNum1),
            NumberText::toSqlNumber(pNum2)};
}

// The running numbers come from the caller. No scope lock, operator check or closed-container
// check is made here, unlike InsertPackedItem.
qint64 OperationsData::InsertNewGoodFas(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                                        const QString& pTara, const QString& pPriceOut, const QString& pDate,
                                        const QString& pDateExpire, const QString& pNote,
                                        const QString& pBarCode, const QString& pNum1, const QString& pNum2) {
    return session.db.writeInTransaction(OperationsStatements::insertItem,
                                         insertValues(pBoxId, pGoodId, pQtty, pTara, pPriceOut, pDate,
                                                      pDateExpire, pNote, pBarCode, pNum1, pNum2));
}

PackedItem OperationsData::InsertPackedItem(const PackedItemInput& input) {
    PackedItem item;
    // An empty container id stands for loose items, container 0.
    const QString boxText = input.boxId.isEmpty() ? QStringLiteral("0") : input.boxId;
    const SqlValue boxValue = NumberText::toSqlNumber(boxText);
    // Only a whole number is accepted: "12" is 12 and "+12" is 12, but "12.0" or "1e3" parse as
    // reals and are refused.
    if (!std::holds_alternative<qint64>(boxValue))
        throw DbError(QStringLiteral("Номер контейнера \"%1\" не является целым числом.").arg(boxText));
    const qint64 box = std::get<qint64>(boxValue);
    const SqlValue goodValue = NumberText::toSqlNumber(input.goodId);
    // A good id that parses as a real, such as "5.5", locks the scope of good 0. A text that is no
    // number has already thrown in toSqlNumber.
    const qint64 good = std::holds_alternative<qint64>(goodValue) ? std::get<qint64>(goodValue) : 0;
    // The scope is locked first: the numbers read below stay the highest until the commit, and a
    // container another station closed meanwhile is seen closed.
    Transaction transaction(session.db);
    lockNumberedScope(session.db, box, good);
    // Checked inside the transaction: an operator deleted meanwhile is seen deleted.
    if (!UsersData(session).userExists(session.host->GlobalUserId()))
        throw DbError(QStringLiteral("Оператор, под которым выполнен вход, удалён из базы данных. Изделие не "
                                     "сохранено: войдите в программу снова."),
                      DbError::Cause::OperatorGone);
    if (box != 0 && ContainerData(session).ifConteynerClosed(box))
        throw DbError(QStringLiteral("Контейнер %1 закрыт, товар в него не добавлен.").arg(box));
    // The numbers are read after the lock, so a second station that packs into the same scope
    // waits and then reads the numbers that follow these.
    const NextNumbers numbers = GetNextNumerators(box, input.goodId);
    item.num1 = numbers.num1;
    item.num2 = numbers.num2;
    session.db.exec(OperationsStatements::insertItem,
                    insertValues(boxText, input.goodId, input.qtty, input.tara, input.priceOut, input.date,
                                 input.dateExpire, input.note, input.barCode, item.num1, item.num2));
    item.id = session.db.lastInsertRowId();
    item.barCode = input.barCode;
    // A barcode is made from the new id only when the caller gave none and supplied a maker. An
    // empty result from the maker leaves the row as it was inserted.
    if (item.barCode.isEmpty() && input.barCodeForId) {
        item.barCode = input.barCodeForId(item.id);
        if (!item.barCode.isEmpty())
            session.db.exec(OperationsStatements::updateItemBarCode, {item.barCode, item.id});
    }
    // Within the transaction the next numbers are these plus one, as a read would give them.
    item.nextNum2 = QString::number(item.num2.toLongLong() + 1);
    item.nextNum1 = box == 0 ? item.nextNum2 : QString::number(item.num1.toLongLong() + 1);
    ContainerData containers(session);
    // The state of loose items is counted per operator and good, and that of a container per
    // container.
    item.state = box == 0 ? containers.GetConteinerStateCont0(session.host->GlobalUserId(), input.goodId)
                          : containers.GetConteinerState(box);
    // An item whose label query reads no row still gets default fields. sPrintNumer0 is set to the
    // id in either case.
    item.label = GetPrintParams(QString::number(item.id)).value_or(ItemPrintFields());
    item.label.sPrintNumer0 = QString::number(item.id);
    announceWrite(session.db);
    // beforeCommit sees the finished item while the transaction is still open; if it throws, the
    // commit is never reached.
    if (input.beforeCommit)
        input.beforeCommit(item);
    transaction.commit();
    return item;
}

void OperationsData::UpdateBarCodeOperations(const QString& pOpID, const QString& pBarCode) {
    // The id is converted before the transaction opens, so a bad id throws without starting one.
    const SqlParams values{pBarCode, NumberText::toSqlNumber(pOpID)};
    Transaction transaction(session.db);
    session.db.exec(OperationsStatements::updateItemBarCode, values);
    transaction.commit();
}

// num2 comes from nextNumberOfGood, bound with both the container and the good, and num1 from
// nextNumberInContainer. Loose items (container 0) take num2 for both. InsertPackedItem calls this
// under the scope lock, so the numbers stay the highest until its commit.
OperationsData::NextNumbers OperationsData::GetNextNumerators(qint64 containerId, const QString& goodId) {
    NextNumbers numbers;
    numbers.num2 = nextNumber(session.db, OperationsStatements::nextNumberOfGood,
                              {containerId, NumberText::toSqlNumber(goodId)});
    numbers.num1 = containerId == 0
                       ? numbers.num2
                       : nextNumber(session.db, OperationsStatements::nextNumberInContainer, {containerId});
    return numbers;
}

void OperationsData::DeleteEtiketka(const QString& pID) {
    const SqlValue id = NumberText::toSqlNumber(pID);
    Transaction transaction(session.db);
    // A container closed by another station since the operator chose the item keeps its items.
    const QueryResult item = session.db.query(OperationsStatements::itemScope, {id});
    // An id with no item skips the lock and the closed check, and the delete still runs.
    if (!item.isEmpty()) {
        const qint64 box = item.value(0, 0).toLongLong();
        // The item's row gives its container in column 0 and its good in column 1. The scope is
        // locked before the container is checked, so the check sees a close committed by another
        // station.
        lockNumberedScope(session.db, box, item.value(0, 1).toLongLong());
        if (box != 0 && ContainerData(session).ifConteynerClosed(box))
            throw DbError(QStringLiteral("Контейнер закрыт, удалять товар запрещено!"));
    }
    session.db.exec(OperationsStatements::deleteItem, {id});
    announceWrite(session.db);
    transaction.commit();
}

std::optional<ItemPrintFields> OperationsData::GetPrintParams(const QString& pId) {
    const QueryResult rows =
        session.db.query(OperationsStatements::itemLabel, {NumberText::toSqlNumber(pId)});
    if (rows.isEmpty())
        return std::nullopt;
    // The columns in the order of the statement; every packed item reads them.
    enum {
        fQtty,
        fTara,
        fGross,
        fCost,
        fPriceOut,
        fDate,
        fDateExpire,
        fNote,
        fBarCode,
        fCode,
        fName,
        fDesc,
        fOperator,
        fNumer1,
        fNumer2,
        fDesc1,
        // Worked out, the columns run fQtty = 0 … fNumer2 = 14 and fDesc1 = 15. The ten memo
        // columns take 15 to 24, then fEtiketka = 25 and fTypeBC = 26.
        fEtiketka = fDesc1 + 10,
        fTypeBC
    };
    const QStringList& row = rows.row(0);
    ItemPrintFields fields;
    // The number printed is the text the caller passed, not a value read back from the row.
    fields.sPrintAutoNum = pId;
    fields.sPrintName = row.at(fName);
    fields.sPrintCode = row.at(fCode);
    fields.sPrintDesc = row.at(fDesc);
    fields.sPrintPrice = withTwoDecimals(row.at(fPriceOut));
    fields.sPrintTara = withOneDecimal(row.at(fTara));
    fields.sPrintWeight = withOneDecimal(row.at(fQtty));
    fields.sPrintGross = withOneDecimal(row.at(fGross));
    fields.sPrintCost = withTwoDecimals(row.at(fCost));
    fields.sPrintDate = DisplayText::shortDate(row.at(fDate));
    fields.sPrintExpire = DisplayText::shortDate(row.at(fDateExpire));
    fields.sPrintBarCode = row.at(fBarCode);
    // memo(1) reads column 15 and memo(10) reads column 24.
    for (int n = 1; n <= 10; ++n)
        fields.memo(n) = row.at(fDesc1 + n - 1);
    fields.sPrintNote = row.at(fNote);
    fields.sPrintEtiketka = row.at(fEtiketka);
    fields.sPrintTypeBC = row.at(fTypeBC);
    fields.sPrintOperatorName = row.at(fOperator);
    fields.sPrintNumer1 = row.at(fNumer1);
    fields.sPrintNumer2 = row.at(fNumer2);
    return fields;
}

std::optional<ContainerPrintFields> OperationsData::GetPrintSummParams(const QString& pId) {
    const QueryResult rows =
        session.db.query(session.db.dialect().containerSummary(), {NumberText::toSqlNumber(pId)});
    // Without items the joined columns read empty, the summary label among them.
    if (rows.isEmpty() || rows.value(0, QStringLiteral("fEtiketka")).isEmpty())
        return std::nullopt;
    auto column = [&](const char* name) {
        return rows.value(0, QString::fromLatin1(name));
    };
    ContainerPrintFields fields;
    fields.sContName = column("fBoxName");
    fields.sContDesc = column("fBoxDec");
    fields.sContCounts = column("fCount");
    fields.sContVesNetto = withOneDecimal(column("Qtty"));
    fields.sContVesTara = withOneDecimal(column("fTara"));
    fields.sContVesGross = withOneDecimal(column("fGross"));
    fields.sContDateCreate = DisplayText::shortDate(column("fDateTime"));
    const QString closed = column("fDateClose");
    bool isNumber = false;
    // A closing serial that is no number or is below 1 prints "-----". For example, "0", an open
    // container, gives "-----", and "45000.5" gives its short date.
    const double closedSerial = closed.toDouble(&isNumber);
    fields.sContDateClosed =
        isNumber && closedSerial >= 1 ? DisplayText::shortDate(closed) : QStringLiteral("-----");
    fields.sContCost = withTwoDecimals(column("fCostOut"));
    fields.sPrintEtiketkaBox = column("fEtiketka");
    fields.sContOperator = column("fOperator");
    fields.sContBarCode = column("fBarCodeBox");
    fields.sContGoodName = column("fBoxGoodName");
    return fields;
}

int OperationsData::RefreshGoodList(StringGrid& grid, qint64 pContainerId, qint64 pId) {
    const QueryResult rows = session.db.query(OperationsStatements::containerContents, {pContainerId});
    if (rows.isEmpty()) {
        // The grid keeps the columns of its design; only the data row is emptied.
        GridRows::leaveOneEmptyRow(grid);
        return 0;
    }
    // The grid takes the column count of the result, dropping the column count of its design.
    grid.setColumnCount(int(rows.columns().size()));
    GridRows::keepHeaderOnly(grid);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columns().size(); ++c)
            cells << (c >= 4 && c <= 8 ? DisplayText::decimalComma(rows.value(r, c)) : rows.value(r, c));
        grid.appendRow(cells);
    }
    // The returned row is the one whose id is pId, so the caller can select the item just handled.
    return GridRows::rowOfId(grid, pId);
}

void OperationsData::ReadJurnal(JournalRows& rows, const QDateTime& pDateFrom, const QDateTime& pDateTo) {
    ReadJurnal(session.db, rows, pDateFrom, pDateTo);
}

// The column order must match the QueryColumn enum of JournalRows.cpp, which reads the columns by
// position. Both ends of the period are included.
QString OperationsData::journalStatement() {
    return QStringLiteral(
        "SELECT t1.fId, t1.fAcct, t1.fQtty, t1.fTara,(t1.fQtty+t1.fTara)as fGross,  round(t1.fQtty * "
        "t1.fPriceOut, 2) as fCost, t1.fPriceOut, t1.fDate, t1.fDateExpire, t1.fNote, t1.fBarCode,  "
        "tGood.fCode, tGood.fName, tGood.fDesc,  tTypes.fName AS OperTypeName, tBox.fDateTime As "
        "BoxDateTime,tBox.fDateClose As BoxDateClose,  tBoxName.fBoxName AS BoxName, t1.fUserRealTime, "
        "tU.fId "
        "AS UserId, tU.fLogin as UserName, tBox.fBarCode AS fBarCodeBox FROM tblOperations t1  LEFT JOIN "
        "tblGoodName tGood ON tGood.fId = t1.fGoodId  LEFT JOIN tblOperTypes tTypes ON tTypes.fId = "
        "t1.fOperType  LEFT JOIN tblBox tBox ON tBox.fId = t1.fAcct  LEFT JOIN tblBoxName tBoxName ON "
        "tBoxName.fId = tBox.fNameID  LEFT JOIN tblUsers tU ON tU.fId = t1.fOperatorID  WHERE "
        "(t1.fUserRealTime >= ? AND t1.fUserRealTime <=?);");
}

void OperationsData::ReadJurnal(SqlDatabase& connection, JournalRows& rows, const QDateTime& pDateFrom,
                                const QDateTime& pDateTo) {
    // The rows are appended to whatever rows already holds, since the reader only adds. The
    // statement's first row decides how its expression columns read.
    JournalRows::Reader reader(rows);
    connection.forEachRow(journalStatement(),
                          {NumberText::toSqlSerial(pDateFrom), NumberText::toSqlSerial(pDateTo)},
                          [&reader](const RawRow& row) { reader.add(row); });
}

void OperationsData::ReadJurnalPeriods(SqlDatabase& connection,
                                       const std::vector<std::pair<QDateTime, QDateTime>>& periods,
                                       const std::function<bool(JournalRows&&)>& onPeriod) {
    // The bounds of every period are converted up front, one parameter pair for each statement
    // run.
    std::vector<SqlParams> each;
    each.reserve(periods.size());
    for (const auto& [from, to] : periods)
        each.push_back({NumberText::toSqlSerial(from), NumberText::toSqlSerial(to)});
    JournalRows rows;
    // A reader a period: the first row of each statement decides how its expression columns read.
    std::optional<JournalRows::Reader> reader(std::in_place, rows);
    connection.forEachRowOfEach(
        journalStatement(), each, [&reader](const RawRow& row) { reader->add(row); },
        [&](size_t) {
            // The old reader is dropped so that the next period's first row again decides how
            // expression columns read. onPeriod receives the rows read so far and rows is left
            // empty. A new reader then fills rows, and onPeriod's answer decides whether reading
            // goes on.
            reader.reset();
            const bool more = onPeriod(std::exchange(rows, JournalRows()));
            reader.emplace(rows);
            return more;
        });
}

void OperationsData::ShowJurnal(StringGrid& grid, const QDateTime& pDateFrom, const QDateTime& pDateTo) {
    JournalRows rows;
    ReadJurnal(rows, pDateFrom, pDateTo);
    // With no rows the grid keeps one empty data row, not stale rows from an earlier period.
    if (rows.rowCount() == 0) {
        GridRows::leaveOneEmptyRow(grid);
        return;
    }
    GridRows::keepHeaderOnly(grid);
    // Room is reserved for the header rows left in place plus every journal row.
    grid.reserveRows(grid.rowCount() + rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        cells.reserve(JournalRows::ColumnCount);
        for (int c = 0; c < JournalRows::ColumnCount; ++c)
            cells << rows.text(r, c);
        grid.appendRow(std::move(cells));
    }
}

#include "OperationsData.h"

#include "DbError.h"
#include "DisplayText.h"
#include "GridRows.h"
#include "NumberText.h"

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
    return value.isEmpty() ? QStringLiteral("1") : value;
}

QString insertStatement() {
    return QStringLiteral(
        "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerId, fObjectId, fOperatorId,   "
        "fQtty, fTara, fSign, fPriceIn, fPriceOut, fDiscount, fDate, fDateExpire,    fNote, fSrcDocId, "
        "fUserId, fUserRealTime, fBarCode, fNumer1, fNumer2)  VALUES (8,?,?,1,1,?,?,?,1,0,?,0,?,?,?,0,"
        "?,?,?,?,?);");
}

QString barCodeUpdateStatement() {
    return QStringLiteral("UPDATE tblOperations  SET fBarCode=? WHERE fId = ?;");
}

// The display text of one journal column. The rows of a container or a day repeat its stored text,
// so the last conversion is kept and used again while the text stays the same.
template <typename Convert> class ColumnDisplay {
public:
    explicit ColumnDisplay(Convert convert)
        : convert(convert) {}

    const QString& operator()(const QString& stored) {
        if (!converted || stored != lastStored) {
            lastStored = stored;
            lastShown = convert(stored);
            converted = true;
        }
        return lastShown;
    }

private:
    Convert convert;
    bool converted = false;
    QString lastStored;
    QString lastShown;
};

ColumnDisplay<QString (*)(QString)> numberColumn() {
    return ColumnDisplay<QString (*)(QString)>(&DisplayText::decimalComma);
}

auto dateTimeColumn() {
    return ColumnDisplay([](const QString& serial) { return DisplayText::dateTime(serial); });
}

} // namespace

SqlParams OperationsData::insertValues(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                                       const QString& pTara, const QString& pPriceOut, const QString& pDate,
                                       const QString& pDateExpire, const QString& pNote,
                                       const QString& pBarCode, const QString& pNum1,
                                       const QString& pNum2) const {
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

qint64 OperationsData::InsertNewGoodFas(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                                        const QString& pTara, const QString& pPriceOut, const QString& pDate,
                                        const QString& pDateExpire, const QString& pNote,
                                        const QString& pBarCode, const QString& pNum1, const QString& pNum2) {
    return session.db.writeInTransaction(insertStatement(),
                                         insertValues(pBoxId, pGoodId, pQtty, pTara, pPriceOut, pDate,
                                                      pDateExpire, pNote, pBarCode, pNum1, pNum2));
}

qint64 OperationsData::InsertPackedItem(const QString& pBoxId, const QString& pGoodId, const QString& pQtty,
                                        const QString& pTara, const QString& pPriceOut, const QString& pDate,
                                        const QString& pDateExpire, const QString& pNote,
                                        const QString& pBarCode, const QString& pNum1, const QString& pNum2,
                                        const std::function<QString(qint64)>& barCodeForId,
                                        QString& barCode) {
    const SqlParams values = insertValues(pBoxId, pGoodId, pQtty, pTara, pPriceOut, pDate, pDateExpire, pNote,
                                          pBarCode, pNum1, pNum2);
    Transaction transaction(session.db);
    session.db.exec(insertStatement(), values);
    const qint64 id = session.db.lastInsertRowId();
    QString stored = pBarCode;
    if (stored.isEmpty()) {
        stored = barCodeForId(id);
        if (!stored.isEmpty())
            session.db.exec(barCodeUpdateStatement(), {stored, id});
    }
    transaction.commit();
    barCode = stored;
    return id;
}

qint64 OperationsData::UpdateBarCodeOperations(const QString& pOpID, const QString& pBarCode) {
    const SqlParams values{pBarCode, NumberText::toSqlNumber(pOpID)};
    Transaction transaction(session.db);
    session.db.exec(barCodeUpdateStatement(), values);
    transaction.commit();
    return 0;
}

int OperationsData::GetNextNumerators(qint64 fIdConteyner, const QString& goodId, QString& sNum1,
                                      QString& sNum2) {
    sNum1 = sNum2 = QStringLiteral("0");
    sNum2 = nextNumber(session.db,
                       QStringLiteral("SELECT (MAX(t1.fNumer2)+1) as fMaxNumer2 FROM tblOperations t1  WHERE "
                                      "(t1.fAcct = ?) AND (t1.fGoodId=?) AND (t1.fOperType=8);"),
                       {fIdConteyner, NumberText::toSqlNumber(goodId)});
    if (fIdConteyner == 0) {
        sNum1 = sNum2;
        return 0;
    }
    sNum1 = nextNumber(session.db,
                       QStringLiteral("SELECT (MAX(t1.fNumer1)+1) as fMaxNumer1 FROM tblOperations t1  WHERE "
                                      "(t1.fAcct = ?) AND (t1.fOperType=8);"),
                       {fIdConteyner});
    return 0;
}

int OperationsData::DeleteEtiketka(const QString& pID) {
    const SqlValue id = NumberText::toSqlNumber(pID);
    Transaction transaction(session.db);
    session.db.exec(QStringLiteral("DELETE FROM  tblOperations WHERE fId = ?;"), {id});
    transaction.commit();
    return 0;
}

int OperationsData::GetPrintParams(const QString& pId, ItemPrintFields& fields) {
    fields.sPrintEtiketka.clear();
    const QueryResult rows = session.db.query(
        QStringLiteral(
            "SELECT t1.fQtty, t1.fTara,(t1.fQtty+t1.fTara)as fGross,  round(t1.fQtty * t1.fPriceOut, 2) as "
            "fCost, "
            "t1.fPriceOut, t1.fDate, t1.fDateExpire, t1.fNote, t1.fBarCode,  t2.fCode, t2.fName, t2.fDesc, "
            "t3.fLogin as fOperator, t1.fNumer1, t1.fNumer2,  t2.fDesc1, t2.fDesc2, t2.fDesc3, t2.fDesc4, "
            "t2.fDesc5, t2.fDesc6, t2.fDesc7, t2.fDesc8, t2.fDesc9, t2.fDesc10,  t2.fEtiketka,  t2.fTypeBC  "
            "FROM "
            "tblOperations t1  LEFT JOIN tblGoodName t2 ON T2.fId = t1.fGoodId  LEFT JOIN tblUsers t3 ON "
            "T3.fId = "
            "t1.fOperatorId  WHERE (t1.fId = ?);"),
        {NumberText::toSqlNumber(pId)});
    if (rows.isEmpty())
        return 0;
    auto column = [&](const char* name) {
        return rows.value(0, QString::fromLatin1(name));
    };
    fields.sPrintAutoNum = pId;
    fields.sPrintName = column("fName");
    fields.sPrintCode = column("fCode");
    fields.sPrintDesc = column("fDesc");
    fields.sPrintPrice = withTwoDecimals(column("fPriceOut"));
    fields.sPrintTara = withOneDecimal(column("fTara"));
    fields.sPintVes = withOneDecimal(column("fQtty"));
    fields.sPrintGross = withOneDecimal(column("fGross"));
    fields.sPrintCost = withTwoDecimals(column("fCost"));
    fields.sPrintDate = DisplayText::shortDate(column("fDate"));
    fields.sPrintExpire = DisplayText::shortDate(column("fDateExpire"));
    fields.sPrintBarCode = column("fBarCode");
    for (int n = 1; n <= 10; ++n)
        fields.memo(n) = rows.value(0, QStringLiteral("fDesc%1").arg(n));
    fields.sPrintNote = column("fNote");
    fields.sPrintEtiketka = column("fEtiketka");
    fields.sPintTypeBC = column("fTypeBC");
    fields.sPrintOperatorName = column("fOperator");
    fields.sPrintNumer1 = column("fNumer1");
    fields.sPrintNumer2 = column("fNumer2");
    return 1;
}

int OperationsData::GetPrintSummParams(const QString& pId, ContainerPrintFields& fields) {
    fields.sPrintEtiketkaBox.clear();
    fields.sContBarCode.clear();
    const QueryResult rows = session.db.query(
        QStringLiteral(
            "SELECT COUNT(t1.fId) as fCount, round(SUM(t1.fQtty), 3) as Qtty, t0.fTara AS fTara, (t0.fTara + "
            "round(SUM(t1.fQtty), 3)) AS fGross,  round(SUM(round((t1.fQtty * t1.fPriceOut), 2)),2) AS "
            "fCostOut , "
            "t2.fBoxName, t2.fBoxDec, t2.fEtiketka, t0.fDateTime, t0.fDateClose, T3.fLogin as fOperator, "
            "t0.fBarCode AS fBarCodeBox, t0.fBoxDesc as fBoxGoodName FROM tblOperations t1  LEFT JOIN tblBox "
            "t0 "
            "ON t0.fId = t1.fAcct LEFT JOIN tblBoxName t2 ON t2.fId = t0.fNameId LEFT JOIN tblUsers t3 ON "
            "t3.fId "
            "= t0.fUserId WHERE (t1.fAcct = ?) AND (t1.fOperType=8);"),
        {NumberText::toSqlNumber(pId)});
    // Without items the joined columns read empty, the summary label among them.
    if (rows.isEmpty() || rows.value(0, QStringLiteral("fEtiketka")).isEmpty())
        return 0;
    auto column = [&](const char* name) {
        return rows.value(0, QString::fromLatin1(name));
    };
    fields.sContName = column("fBoxName");
    fields.sContDesc = column("fBoxDec");
    fields.sContCounts = column("fCount");
    fields.sContVesNetto = withOneDecimal(column("Qtty"));
    fields.sContVesTara = withOneDecimal(column("fTara"));
    fields.sContVesGross = withOneDecimal(column("fGross"));
    fields.sContDateCreate = DisplayText::shortDate(column("fDateTime"));
    const QString closed = column("fDateClose");
    bool isNumber = false;
    const double closedSerial = closed.toDouble(&isNumber);
    fields.sContDateClosed =
        isNumber && closedSerial >= 1 ? DisplayText::shortDate(closed) : QStringLiteral("-----");
    fields.sContCost = withTwoDecimals(column("fCostOut"));
    fields.sPrintEtiketkaBox = column("fEtiketka");
    fields.sContOperator = column("fOperator");
    fields.sContBarCode = column("fBarCodeBox");
    fields.sContGoodName = column("fBoxGoodName");
    return 1;
}

int OperationsData::RefreshGoodList(StringGrid& pGreed, qint64 pConteynerId, qint64 pId) {
    const QueryResult rows = session.db.query(
        QStringLiteral(
            "SELECT t1.fId, t2.fName, t2.fCode, t1.fBarCode, t1.fQtty, t1.fTara, (t1.fQtty + "
            "t1.fTara) AS fGross,  t1.fPriceOut, round((t1.fQtty * t1.fPriceOut), 2) AS fCostOut, "
            "t1.fNumer1  FROM tblOperations t1  LEFT JOIN tblGoodName t2 ON (t2.fId = t1.fGoodId) WHERE "
            "(t1.fAcct = ?) AND (t1.fOperType=8);"),
        {pConteynerId});
    if (rows.isEmpty()) {
        // The grid keeps the columns of its design; only the data row is emptied.
        GridRows::leaveOneEmptyRow(pGreed);
        return 0;
    }
    pGreed.setColumnCount(int(rows.columns().size()));
    GridRows::keepHeaderOnly(pGreed);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columns().size(); ++c)
            cells << (c >= 4 && c <= 8 ? DisplayText::decimalComma(rows.value(r, c)) : rows.value(r, c));
        pGreed.appendRow(cells);
    }
    return GridRows::rowOfId(pGreed, pId);
}

void OperationsData::ShowJurnal(StringGrid& pGreed, const QDateTime& pDateFrom, const QDateTime& pDateTo) {
    const QueryResult rows = session.db.query(
        QStringLiteral(
            "SELECT t1.fId, t1.fAcct, t1.fQtty, t1.fTara,(t1.fQtty+t1.fTara)as fGross,  round(t1.fQtty * "
            "t1.fPriceOut, 2) as fCost, t1.fPriceOut, t1.fDate, t1.fDateExpire, t1.fNote, t1.fBarCode,  "
            "tGood.fCode, tGood.fName, tGood.fDesc,  tTypes.fName AS OperTypeName, tBox.fDateTime As "
            "BoxDateTime,tBox.fDateClose As BoxDateClose,  tBoxName.fBoxName AS BoxName, t1.fUserRealTime, "
            "tU.fId "
            "AS UserId, tU.fLogin as UserName, tBox.fBarCode AS fBarCodeBox FROM tblOperations t1  LEFT JOIN "
            "tblGoodName tGood ON tGood.fId = t1.fGoodId  LEFT JOIN tblOperTypes tTypes ON tTypes.fId = "
            "t1.fOperType  LEFT JOIN tblBox tBox ON tBox.fId = t1.fAcct  LEFT JOIN tblBoxName tBoxName ON "
            "tBoxName.fId = tBox.fNameID  LEFT JOIN tblUsers tU ON tU.fId = t1.fOperatorID  WHERE "
            "(t1.fUserRealTime >= ? AND t1.fUserRealTime <=?);"),
        {NumberText::toSqlSerial(pDateFrom), NumberText::toSqlSerial(pDateTo)});
    if (rows.isEmpty()) {
        GridRows::leaveOneEmptyRow(pGreed);
        return;
    }
    // The journal's columns in the order of its query.
    enum {
        fId,
        fAcct,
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
        OperTypeName,
        BoxDateTime,
        BoxDateClose,
        BoxName,
        fUserRealTime,
        UserId,
        UserName,
        fBarCodeBox
    };
    auto boxOpened = dateTimeColumn(), boxClosed = dateTimeColumn(), packed = dateTimeColumn(),
         expires = dateTimeColumn(), written = dateTimeColumn();
    auto net = numberColumn(), gross = numberColumn(), tare = numberColumn(), price = numberColumn(),
         cost = numberColumn();
    GridRows::keepHeaderOnly(pGreed);
    pGreed.reserveRows(pGreed.rowCount() + rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QStringList& cells = rows.row(r);
        auto column = [&](int c) -> const QString& {
            return cells.at(c);
        };
        const QString& boxClose = column(BoxDateClose);
        const bool open = boxClose.isEmpty() || boxClose == u"0" || boxClose == u"0.0";
        pGreed.appendRow({column(fId),
                          column(OperTypeName),
                          column(fAcct),
                          column(BoxName),
                          boxOpened(column(BoxDateTime)),
                          open ? QStringLiteral("открыт") : boxClosed(boxClose),
                          column(fName),
                          column(fDesc),
                          column(fCode),
                          net(column(fQtty)),
                          gross(column(fGross)),
                          tare(column(fTara)),
                          price(column(fPriceOut)),
                          cost(column(fCost)),
                          packed(column(fDate)),
                          expires(column(fDateExpire)),
                          column(fNote),
                          written(column(fUserRealTime)),
                          column(fBarCode),
                          column(UserId),
                          column(UserName),
                          column(fBarCodeBox)});
    }
}

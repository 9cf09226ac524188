/*
 * Reads and writes the goods catalogue through the session's database using the shared
 * GoodsStatements texts. Reads turn rows into a StringGrid, a code-to-id hash or a GoodParameters.
 * Both writes take their values from goodValues, so the parameter order there must match the
 * column order of both the insert and the update statements. Deleting first checks the operations
 * journal and refuses a good that was ever packed.
 */
#include "GoodsData.h"

#include "GoodsStatements.h"
#include "NumberText.h"

namespace {

// Price, tare and shelf life typed empty are stored as 0, as is an empty scale code.
QString orZero(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// The values both writes store, in the column order of their statements. Texts are bound as texts,
// which the columns' affinity stores exactly as the quoted literal would; the barcode kinds and the
// numbering kind are numbers and refused otherwise.
SqlParams goodValues(const GoodParameters& good, const SqlValue& date) {
    SqlParams values{good.sName,
                     good.sCode,
                     good.sDesc,
                     orZero(good.sPrice),
                     orZero(good.sTara),
                     date,
                     orZero(good.sExpire),
                     good.sShablonBarCode,
                     good.sShablonBarCode2,
                     NumberText::toSqlNumber(good.sEan13),
                     NumberText::toSqlNumber(good.sEan132),
                     good.sEtiketka,
                     good.sEtiketka2,
                     orZero(good.sVesCode),
                     NumberText::toSqlNumber(good.sANumType)};
    // The ten print fields come after the fixed columns, matching fDesc1..fDesc10 at the end of
    // both statements.
    for (int n = 1; n <= 10; ++n)
        values.push_back(good.memo(n));
    return values;
}

} // namespace

void GoodsData::selectGoodsToList(StringGrid& list, qint64 selectPos) {
    list.clear();
    list.setColumnCount(3);
    const QueryResult rows = session.db.query(GoodsStatements::list);
    const QString selectText = QString::number(selectPos);
    for (int r = 0; r < rows.rowCount(); ++r) {
        list.appendRow({rows.value(r, 0), rows.value(r, 1), rows.value(r, 2)});
        // The match compares texts: selectPos 42 selects the row whose fId reads "42". Because
        // selectedRow is checked to be negative, only the first matching row is taken.
        if (selectPos != 0 && list.selectedRow < 0 && rows.value(r, 0) == selectText)
            list.selectedRow = r;
    }
}

QHash<QString, QString> GoodsData::goodIdsByCode() {
    const QueryResult rows = session.db.query(GoodsStatements::codes);
    QHash<QString, QString> ids;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Codes are trimmed, and empty ones are skipped. Rows arrive ordered by name, so when
        // goods "Apple" and "Bread" share code "77", Apple's id stays and Bread's is ignored.
        const QString code = rows.value(r, 1).trimmed();
        if (!code.isEmpty() && !ids.contains(code))
            ids.insert(code, rows.value(r, 0));
    }
    return ids;
}

std::optional<GoodParameters> GoodsData::GetGoodParameters(const QString& pId) {
    const QueryResult rows = session.db.query(GoodsStatements::good, {NumberText::toSqlNumber(pId)});
    if (rows.isEmpty())
        return std::nullopt;
    GoodParameters good;
    auto column = [&](const char* name) {
        return rows.value(0, QString::fromLatin1(name));
    };
    good.sName = column("fName");
    good.sCode = column("fCode");
    good.sDesc = column("fDesc");
    good.sPrice = column("fPrice");
    good.sTara = column("fTara");
    good.sDate = column("fDateTime");
    good.sExpire = column("fDateExpire");
    good.sEtiketka = column("fEtiketka");
    good.sEan13 = column("fTypeBC");
    good.sShablonBarCode = column("fFormatBC");
    good.sVesCode = column("fVesCode");
    // Each print field is read by its column name, fDesc1 through fDesc10, filled into memo 1..10.
    for (int n = 1; n <= 10; ++n)
        good.memo(n) = rows.value(0, QStringLiteral("fDesc%1").arg(n));
    good.sEtiketka2 = column("fEtiketka2");
    good.sEan132 = column("fTypeBC2");
    good.sShablonBarCode2 = column("fFormatBC2");
    good.sANumType = column("fANumType");
    return good;
}

qint64 GoodsData::NewGoodParameters(const GoodParameters& good) {
    // The fixed packing date goes in as a number here, while the update stores it as typed.
    const SqlParams values = goodValues(good, NumberText::toSqlNumber(good.sDate));
    return session.db.writeInTransaction(GoodsStatements::insert, values);
}

void GoodsData::UpdateGoodParameters(const QString& pId, const GoodParameters& good) {
    SqlParams values = goodValues(good, good.sDate);
    // The good's number is appended last, where the update's WHERE fId = ? expects it.
    values.push_back(NumberText::toSqlNumber(pId));
    session.db.writeInTransaction(GoodsStatements::update, values);
}

int GoodsData::DeleteGoods(const QString& pId) {
    const SqlValue id = NumberText::toSqlNumber(pId);
    // One journal row is enough to refuse. In that case nothing is deleted and 1 is returned.
    if (!session.db.query(GoodsStatements::packedOnce, {id}).isEmpty())
        return 1;
    // The delete runs inside a transaction that is committed only after exec returns.
    Transaction transaction(session.db);
    session.db.exec(GoodsStatements::remove, {id});
    transaction.commit();
    return 0;
}

std::optional<GoodsData::GoodRef> GoodsData::otherGoodWithCode(const QString& code, const QString& exceptId) {
    if (code.isEmpty())
        return std::nullopt;
    const QueryResult rows = session.db.query(
        GoodsStatements::otherWithCode,
        {code, exceptId.isEmpty() ? SqlValue(qint64(0)) : NumberText::toSqlNumber(exceptId)});
    if (rows.isEmpty())
        return std::nullopt;
    // The statement orders by fId and takes one row, so this is the lowest-numbered other good
    // with the code.
    return GoodRef{rows.value(0, 0), rows.value(0, 1)};
}

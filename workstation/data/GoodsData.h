#pragma once

#include "DbSession.h"
#include "GoodParameters.h"
#include "StringGrid.h"

#include <QHash>

#include <optional>

// The goods catalogue (tblGoodName): the list, one good's record, new, change and delete.
class GoodsData {
public:
    explicit GoodsData(DbSession& session)
        : session(session) {}

    // Every good ordered by name, one row each: fId (the caption), fName, fVesCode. The good numbered
    // selectPos (not 0) becomes the selected row.
    void selectGoodsToList(StringGrid& list, qint64 selectPos);
    // Each good's code (fCode) with its fId, for a code a barcode scanner types; of goods sharing a
    // code, the first by name.
    QHash<QString, QString> goodIdsByCode();
    // The good's record; none when there is no such good.
    std::optional<GoodParameters> GetGoodParameters(const QString& pId);
    // The new good's fId.
    qint64 NewGoodParameters(const GoodParameters& good);
    void UpdateGoodParameters(const QString& pId, const GoodParameters& good);
    // 0 deleted; 1 refused because items were packed with the good.
    int DeleteGoods(const QString& pId);

    // The good, other than exceptId (empty for a good not stored yet), whose code (fCode) is `code`,
    // the lowest number first; none for an empty code. Two goods of one code get one barcode.
    struct GoodRef {
        QString id;
        QString name;
    };
    std::optional<GoodRef> otherGoodWithCode(const QString& code, const QString& exceptId);

protected:
    DbSession& session;
};

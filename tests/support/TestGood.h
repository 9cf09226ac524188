#pragma once

#include "data/GoodParameters.h"

// A good's card as the catalogue page saves it, every number field filled: price 25, no fixed packing
// date, five days' shelf life, EAN-13 barcodes by the template 23CCCCCWWWWW, running numbers per good.
// A test changes the fields its case is about.
inline GoodParameters testGood(const QString& name, const QString& code = QStringLiteral("15")) {
    GoodParameters good;
    good.sName = name;
    good.sCode = code;
    good.sPrice = QStringLiteral("25");
    good.sDate = QStringLiteral("0");
    good.sExpire = QStringLiteral("5");
    good.sEan13 = QStringLiteral("0");
    good.sShablonBarCode = QStringLiteral("23CCCCCWWWWW");
    good.sEan132 = QStringLiteral("0");
    good.sANumType = QStringLiteral("1");
    return good;
}

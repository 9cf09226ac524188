#include "PackingFile.h"

#include "data/GoodParameters.h"
#include "data/TTSqlBD.h"
#include "support/StillHost.h"

#include <QDateTime>

namespace {

QString addGood(TTSqlBD& bd, const QString& name, const QString& code) {
    GoodParameters good;
    good.sName = name;
    good.sCode = code;
    good.sPrice = QStringLiteral("25");
    good.sDate = QStringLiteral("0");
    good.sExpire = QStringLiteral("5");
    good.sEan13 = QStringLiteral("0");
    good.sShablonBarCode = QStringLiteral("21AAAAAAAAAA");
    good.sEan132 = QStringLiteral("0");
    good.sANumType = QStringLiteral("1");
    return QString::number(bd.NewGoodParameters(good));
}

} // namespace

QString createPackingFileWithOneGood(const QString& path, qint64* optionalBox) {
    StillHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    bd.CreateClearBD(path);
    const QString goodId = addGood(bd, QStringLiteral("Сыр"), QStringLiteral("15"));
    if (optionalBox)
        *optionalBox = bd.createBox(QStringLiteral("1"));
    return goodId;
}

QStringList createServerPackingDatabaseWithTwoGoods(const QString& connection, qint64* optionalBox) {
    StillHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    bd.OpenServer(connection);
    bd.CreateClearBD(connection);
    const QStringList goods = {addGood(bd, QStringLiteral("Сыр"), QStringLiteral("15")),
                               addGood(bd, QStringLiteral("Масло"), QStringLiteral("16"))};
    if (optionalBox)
        *optionalBox = bd.createBox(QStringLiteral("1"));
    return goods;
}

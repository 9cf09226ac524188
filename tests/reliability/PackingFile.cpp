/*
 * Builds fresh packing databases for the reliability tests through TTSqlBD with a StillHost. Each
 * function creates the tables and adds its goods with the same barcode template that pack-loop
 * composes item barcodes from. When optionalBox is not null, it also creates a container named "1"
 * and writes its id there.
 */
#include "PackingFile.h"

#include "data/TTSqlBD.h"
#include "support/StillHost.h"
#include "support/TestGood.h"

#include <QDateTime>

namespace {

QString addGood(TTSqlBD& bd, const QString& name, const QString& code) {
    GoodParameters good = testGood(name, code);
    good.sShablonBarCode = QStringLiteral("21AAAAAAAAAA");
    // NewGoodParameters' numeric id is returned as text, the form pack-loop takes as an argument.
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
    // The connection is opened first, and CreateClearBD then makes the tables in it.
    bd.OpenServer(connection);
    bd.CreateClearBD(connection);
    const QStringList goods = {addGood(bd, QStringLiteral("Сыр"), QStringLiteral("15")),
                               addGood(bd, QStringLiteral("Масло"), QStringLiteral("16"))};
    if (optionalBox)
        *optionalBox = bd.createBox(QStringLiteral("1"));
    return goods;
}

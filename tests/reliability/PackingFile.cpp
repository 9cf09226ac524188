#include "PackingFile.h"

#include "data/DataStoreHost.h"
#include "data/GoodParameters.h"
#include "data/TTSqlBD.h"

#include <QDateTime>

namespace {

// The data store asks its host for the operator and the closing time; nothing else reaches it here.
class StillHost : public DataStoreHost {
public:
    QString GlobalUserId() const override { return QStringLiteral("1"); }
    QDateTime containerClosingTime() const override { return QDateTime::currentDateTime(); }
    void writeDbPath(const QString&) override {}
};

} // namespace

QString createPackingFileWithOneGood(const QString& path, qint64* optionalBox) {
    StillHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    bd.CreateClearBD(path);
    GoodParameters good;
    good.sName = QStringLiteral("Сыр");
    good.sCode = QStringLiteral("15");
    good.sPrice = QStringLiteral("25");
    good.sDate = QStringLiteral("0");
    good.sExpire = QStringLiteral("5");
    good.sEan13 = QStringLiteral("0");
    good.sShablonBarCode = QStringLiteral("21AAAAAAAAAA");
    good.sEan132 = QStringLiteral("0");
    good.sANumType = QStringLiteral("1");
    const QString goodId = QString::number(bd.NewGoodParameters(good));
    if (optionalBox)
        *optionalBox = bd.createBox(QStringLiteral("1"));
    return goodId;
}

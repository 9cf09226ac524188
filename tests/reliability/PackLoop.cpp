// Packs items into one container of a database file, one after another, until it is killed: the
// child process of the crash-consistency test. Each item goes the packing page's way: the next running
// numbers, then the item and its numbered barcode in one transaction.
#include "data/DataStoreHost.h"
#include "data/DateSerial.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "packing/BarCodeTemplate.h"

#include <QDateTime>

#include <cstdio>

namespace {

class LoopHost : public DataStoreHost {
public:
    QString GlobalUserId() const override { return QStringLiteral("1"); }
    QDateTime conteynerClosingTime() const override { return QDateTime::currentDateTime(); }
    void writeDbPath(const QString&) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack-loop DATABASE GOOD_ID\n");
        return 2;
    }
    LoopHost host;
    TTSqlBD bd;
    bd.setHost(&host);
    bd.OpenBD(QString::fromLocal8Bit(argv[1]));
    const QString goodId = QString::fromLocal8Bit(argv[2]);
    const qint64 box = bd.createBox(QStringLiteral("1"));
    const QString day = NumberText::generalForm(DateSerial::fromDateTime(QDateTime::currentDateTime()));
    for (long n = 0;; ++n) {
        QString num1;
        QString num2;
        bd.GetNextNumerators(box, goodId, num1, num2);
        QString stored;
        bd.InsertPackedItem(
            QString::number(box), goodId, QStringLiteral("0.5"), QStringLiteral("0"), QStringLiteral("25"),
            day, day, QString(), QString(), num1, num2,
            [](qint64 id) {
                return BarCodeTemplate::composeItem(QStringLiteral("21AAAAAAAAAA"),
                                                    BarCodeTemplate::Ean13Kind, QString(), 25, 0.5, id);
            },
            stored);
        if (n == 0) {
            // The test waits for this line, so every kill lands while items are being written.
            std::puts("packing");
            std::fflush(stdout);
        }
    }
}

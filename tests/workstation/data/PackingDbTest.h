#pragma once

#include "data/DataStoreHost.h"
#include "data/DateSerial.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"

#include "support/TestGood.h"
#include "support/TestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The main window as the data store sees it: a signed-in operator and the closing time of containers.
class PackingHost : public DataStoreHost {
public:
    QString userId = QStringLiteral("1");
    QDateTime closingTime = QDateTime(QDate(2024, 3, 15), QTime(18, 30));

    QString GlobalUserId() const override { return userId; }
    QDateTime containerClosingTime() const override { return closingTime; }
    void writeDbPath(const QString&) override {}
};

// A press of one item of the good as a station makes it, without a label.
inline PackedItemInput pressInput(const QString& box, const QString& good) {
    PackedItemInput input;
    input.boxId = box;
    input.goodId = good;
    input.qtty = QStringLiteral("1.25");
    input.tara = QStringLiteral("0.01");
    input.priceOut = QStringLiteral("25");
    input.date = QStringLiteral("45366");
    input.dateExpire = QStringLiteral("0");
    return input;
}

// A new database file with its seed rows (service good 1, container type 1, operator 1 "Admin"), the data
// store on it, and a second connection that reads what was really stored.
class PackingDbTest : public testing::Test {
protected:
    // A folder for the test's own files (templates, labels).
    QTemporaryDir dir;
    std::unique_ptr<EngineTarget> place;
    // The file's path, or on the server the database's connection string.
    QString path;
    PackingHost host;
    TTSqlBD bd;
    DbConnection raw;

    virtual Engine engine() const { return Engine::Sqlite; }

    void SetUp() override {
        if (engine() == Engine::Postgres && testClusterConnection().isEmpty())
            GTEST_SKIP() << noClusterMessage;
        place = std::make_unique<EngineTarget>(engine());
        path = place->target();
        bd.setHost(&host);
        if (engine() == Engine::Postgres) {
            bd.OpenServer(path);
            raw.openServer(path, 10);
        }
        bd.CreateClearBD(path);
        if (engine() == Engine::Sqlite)
            raw.open(path);
    }

    QString rawValue(const QString& sql, const SqlParams& params = {}) {
        const QueryResult rows = raw.query(sql, params);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.value(0, 0);
    }
    QStringList rawRow(const QString& sql, const SqlParams& params = {}) {
        const QueryResult rows = raw.query(sql, params);
        QStringList cells;
        for (int c = 0; !rows.isEmpty() && c < rows.columns().size(); ++c)
            cells << rows.value(0, c);
        return cells;
    }
    int rowCount(const QString& table) {
        return rawValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    static QString serialText(const QDateTime& moment) {
        return NumberText::generalForm(DateSerial::fromDateTime(moment));
    }
    static QString packingDay() { return serialText(QDateTime(QDate(2024, 3, 15), QTime(0, 0))); }

    // A good with the given code, price and template; returns its id.
    QString addGood(const QString& name, const QString& code = QStringLiteral("15"),
                    const QString& price = QStringLiteral("25"),
                    const QString& shablon = QStringLiteral("23CCCCCWWWWW")) {
        GoodParameters good = testGood(name, code);
        good.sPrice = price;
        good.sEtiketka = QStringLiteral("good.fr3");
        good.sShablonBarCode = shablon;
        return QString::number(bd.NewGoodParameters(good));
    }

    // Packs one item the way the packing page does: numbers, record and barcode in one transaction.
    qint64 pack(qint64 box, const QString& goodId, const QString& qtty,
                const QString& tara = QStringLiteral("0"), const QString& price = QStringLiteral("25"),
                const QString& note = QString(), const QString& barCode = QString()) {
        PackedItemInput input;
        input.boxId = QString::number(box);
        input.goodId = goodId;
        input.qtty = qtty;
        input.tara = tara;
        input.priceOut = price;
        input.date = packingDay();
        input.dateExpire =
            NumberText::generalForm(DateSerial::fromDateTime(QDateTime(QDate(2024, 3, 20), QTime(0, 0))));
        input.note = note;
        input.barCode = barCode;
        return bd.InsertPackedItem(input).id;
    }
};

// The same database once on each engine: what the data operations do must not depend on it.
class EnginePackingDbTest : public PackingDbTest, public testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};

#define INSTANTIATE_FOR_ENGINES(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, testing::Values(Engine::Sqlite, Engine::Postgres), engineName)

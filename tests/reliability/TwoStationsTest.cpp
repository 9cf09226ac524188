// Two workstations packing the same good flat out into one database file: every item is stored, and no
// running number is given twice, outside containers (the good's numbers) as inside a shared container
// (the container's numbers and the good's).
#include "PackingFile.h"
#include "data/SqliteDatabase.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Returns the first row's first cell as std::string, so gtest can compare it with literals and
// print it.
std::string firstCell(SqlDatabase& db, const QString& sql) {
    return db.query(sql).value(0, 0).toStdString();
}

struct Shared {
    const char* name;
    bool inContainer;
};

// Lets gtest print the parameter by its name.
void PrintTo(const Shared& shared, std::ostream* os) {
    *os << shared.name;
}

class TwoStations : public ::testing::TestWithParam<Shared> {};

TEST_P(TwoStations, NoRunningNumberIsGivenTwice) {
    constexpr int ItemsEach = 300;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sl3"));
    // box stays 0 without a container, and pack-loop's --box 0 and the fAcct = 0 filter below both
    // mean outside containers.
    qint64 box = 0;
    const QString goodId = createPackingFileWithOneGood(path, GetParam().inContainer ? &box : nullptr);

    // Both stations start before either is waited for, so they pack at the same time.
    std::unique_ptr<QProcess> stations[2];
    for (auto& station : stations) {
        station = std::make_unique<QProcess>();
        station->start(QStringLiteral(PACK_LOOP_PROGRAM),
                       {path, goodId, QStringLiteral("--box"), QString::number(box),
                        QStringLiteral("--items"), QString::number(ItemsEach)});
    }
    for (auto& station : stations) {
        // A station still running after 60 s aborts the test before the counts.
        ASSERT_TRUE(station->waitForFinished(60000));
        EXPECT_EQ(station->exitCode(), 0) << station->readAllStandardError().toStdString();
    }

    SqliteDatabase db;
    db.open(path);
    // Restricts the checks to the items of this run's scope, the container or fAcct 0.
    const QString items = QStringLiteral("tblOperations WHERE fOperType = 8 AND fAcct = %1").arg(box);
    EXPECT_EQ(firstCell(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(items)),
              std::to_string(2 * ItemsEach));
    // The good's numbers, and inside a container the container's, run 1 … 600 without a repeat.
    for (const char* column : {"fNumer2", "fNumer1"}) {
        // Counts the values held by more than one item; any repeat makes this non-zero.
        EXPECT_EQ(firstCell(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2 GROUP BY %1 HAVING "
                                               "COUNT(*) > 1)")
                                    .arg(QString::fromLatin1(column), items)),
                  "0")
            << column << " given twice";
        // Joins distinct count, lowest and highest: 600 items numbered 1 … 600 give "600 1 600",
        // and a gap or repeat changes the count or the highest. Both columns are checked in each
        // instantiation.
        EXPECT_EQ(
            firstCell(db, QStringLiteral("SELECT COUNT(DISTINCT %1) || ' ' || MIN(%1) || ' ' || MAX(%1) "
                                         "FROM %2")
                              .arg(QString::fromLatin1(column), items)),
            QStringLiteral("%1 1 %1").arg(2 * ItemsEach).toStdString())
            << column << ": distinct, lowest, highest";
    }
}

// The third argument names the two instances OutsideContainers and OneContainer.
INSTANTIATE_TEST_SUITE_P(Shared, TwoStations,
                         ::testing::Values(Shared{"OutsideContainers", false}, Shared{"OneContainer", true}),
                         [](const ::testing::TestParamInfo<Shared>& info) { return info.param.name; });

} // namespace

/*
 * Checks the packing operations layer bd against a live database for each engine: running numbers,
 * the label and container summary fields read back, the contents grid and journal, rejection of
 * text that is not a number, rollback on failure, and the combined press InsertPackedItem. Items
 * are written through bd or the fixture's pack helper and cross-checked with direct SQL through
 * raw, so expectations rest on the stored rows rather than on bd's own reading. OperationsFileTest
 * runs only on the database file, where a second sqlite3 connection can hold the write lock.
 */
#include "PackingDbTest.h"

#include "data/DbError.h"
#include "data/DisplayText.h"

#include <sqlite3.h>

#include <QRandomGenerator>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using OperationsDataTest = EnginePackingDbTest;
// What only a database file does: another program can hold its write lock.
using OperationsFileTest = PackingDbTest;

TEST_P(OperationsDataTest, RunningNumbersCountWithinContainerAndGood) {
    const QString cheese = addGood(QStringLiteral("Сыр"));
    const QString milk = addGood(QStringLiteral("Молоко"));
    const qint64 box = bd.createBox(QStringLiteral("1"));
    const qint64 other = bd.createBox(QStringLiteral("1"));

    struct Step {
        qint64 box;
        QString good;
        const char* num1;
        const char* num2;
    };
    // num1 counts items of the container and num2 items of that good within it: in box, cheese,
    // milk, cheese give 1/1, 2/1, 3/2. Items outside containers are numbered per good in both
    // numbers.
    const Step steps[] = {
        {box, cheese, "1", "1"},   {box, milk, "2", "1"}, {box, cheese, "3", "2"},
        {other, cheese, "1", "1"}, // every container counts from 1
        {0, cheese, "1", "1"},     {0, milk, "1", "1"},   {0, cheese, "2", "2"}, // outside: per good only
    };
    // Ends as the id of the last step, the second loose cheese item, numbered 2/2.
    qint64 last = 0;
    for (const Step& s : steps) {
        const OperationsData::NextNumbers next = bd.GetNextNumerators(s.box, s.good);
        EXPECT_EQ(next.num1, QString::fromLatin1(s.num1))
            << "container " << s.box << " good " << s.good.toStdString();
        EXPECT_EQ(next.num2, QString::fromLatin1(s.num2))
            << "container " << s.box << " good " << s.good.toStdString();
        // Each item is packed only after its numbers are read, so every expectation reflects the
        // earlier steps alone.
        last = pack(s.box, s.good, QStringLiteral("1"));
    }

    // Deleting the last item frees its numbers; a gap left by an earlier one stays.
    bd.DeleteEtiketka(QString::number(last));
    // With the 2/2 loose cheese deleted, the next loose cheese gets 2/2 again.
    OperationsData::NextNumbers next = bd.GetNextNumerators(0, cheese);
    EXPECT_EQ(QStringList({next.num1, next.num2}), QStringList({"2", "2"}));
    const QString firstInBox =
        rawValue(QStringLiteral("SELECT MIN(fId) FROM tblOperations WHERE fAcct = ?"), {box});
    bd.DeleteEtiketka(firstInBox);
    // The box still holds milk 2/1 and cheese 3/2 after its first item, cheese 1/1, is deleted, so
    // the next cheese is 4/3: numbers follow the highest stored ones, not the count of items.
    next = bd.GetNextNumerators(box, cheese);
    EXPECT_EQ(QStringList({next.num1, next.num2}), QStringList({"4", "3"}));
}

TEST_P(OperationsDataTest, RecordedItemReadsBackForItsLabel) {
    raw.exec(QStringLiteral("UPDATE tblGoodName SET fDesc = 'Описание', fDesc3 = 'третье' WHERE fId = 1"));
    const qint64 box = bd.createBox(QStringLiteral("1"));
    // Quotes, a semicolon and a comment marker in the note show that it comes back unchanged.
    const QString note = QStringLiteral("Примечание: 'в кавычках'; и \"двойных\" --");
    const QString barCode = QStringLiteral("2300001010004");
    // One item of good 1 at quantity 1, tare 0 and price 25, hence the cost 25.00 and the weights
    // 1.0, 0.0 and 1.0 below.
    const qint64 id = pack(box, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("25"), note, barCode);
    EXPECT_GT(id, 0);

    const std::optional<ItemPrintFields> storedFields = bd.GetPrintParams(QString::number(id));
    ASSERT_TRUE(storedFields);
    const ItemPrintFields& fields = *storedFields;
    EXPECT_EQ(fields.sPrintAutoNum, QString::number(id));
    EXPECT_EQ(fields.sPrintName, QStringLiteral("Служебный Товар"));
    EXPECT_EQ(fields.sPrintCode, QStringLiteral("1"));
    EXPECT_EQ(fields.sPrintDesc, QStringLiteral("Описание"));
    // Whole numbers get their decimals: a stored real reads 25.0, an expression 1 or 25.
    EXPECT_EQ(fields.sPrintPrice, QStringLiteral("25.0"));
    EXPECT_EQ(fields.sPrintCost, QStringLiteral("25.00"));
    EXPECT_EQ(fields.sPrintWeight, QStringLiteral("1.0"));
    EXPECT_EQ(fields.sPrintTara, QStringLiteral("0.0"));
    EXPECT_EQ(fields.sPrintGross, QStringLiteral("1.0"));
    EXPECT_EQ(fields.sPrintDate, DisplayText::shortDate(packingDay()));
    EXPECT_EQ(fields.sPrintExpire,
              DisplayText::shortDate(serialText(QDateTime(QDate(2024, 3, 20), QTime(0, 0)))));
    EXPECT_EQ(fields.sPrintBarCode, barCode);
    EXPECT_EQ(fields.sPrintNote, note);
    EXPECT_TRUE(fields.sPrintMemo1.startsWith(QStringLiteral("Вы можете переименовать")));
    EXPECT_EQ(fields.sPrintMemo3, QStringLiteral("третье"));
    EXPECT_EQ(fields.sPrintMemo10, QString());
    EXPECT_EQ(fields.sPrintEtiketka, QStringLiteral("good-format-60x40.fr3"));
    EXPECT_EQ(fields.sPrintTypeBC, QStringLiteral("0"));
    EXPECT_EQ(fields.sPrintOperatorName, QStringLiteral("Admin"));
    EXPECT_EQ(fields.sPrintNumer1, QStringLiteral("1"));
    EXPECT_EQ(fields.sPrintNumer2, QStringLiteral("1"));

    // The columns the packing workflow always writes the same way.
    EXPECT_EQ(
        rawRow(QStringLiteral("SELECT fOperType, fAcct, fPartnerID, fObjectId, fOperatorID, fUserId, fSign, "
                              "fPriceIn, fDiscount, fSrcDocID, fDeleted FROM tblOperations WHERE fId = ?"),
               {id}),
        QStringList({"8", QString::number(box), "1", "1", "1", "1", "1", "0.0", "0.0", "0", "0"}));
    const double written =
        rawValue(QStringLiteral("SELECT fUserRealTime FROM tblOperations WHERE fId = ?"), {id}).toDouble();
    // fUserRealTime is a day serial, so the tolerance of 1/24 is one hour of the current time.
    EXPECT_NEAR(written, DateSerial::fromDateTime(QDateTime::currentDateTime()), 1.0 / 24);
}

TEST_P(OperationsDataTest, ItemBarCodeIsSetAfterRecording) {
    // A loose item of 0.35 packed without a bar code; the code is written afterwards.
    const qint64 id = pack(0, QStringLiteral("1"), QStringLiteral("0.35"));
    bd.UpdateBarCodeOperations(QString::number(id), QStringLiteral("2600000015028"));
    // value_or turns a missing row into empty fields, so the comparisons fail instead of
    // dereferencing an empty optional.
    const ItemPrintFields fields = bd.GetPrintParams(QString::number(id)).value_or(ItemPrintFields());
    EXPECT_EQ(fields.sPrintBarCode, QStringLiteral("2600000015028"));
    EXPECT_EQ(fields.sPrintWeight, QStringLiteral("0.35"));
}

TEST_P(OperationsDataTest, UnknownItemHasNoLabelValues) {
    // An id with no stored row yields an empty optional.
    EXPECT_FALSE(bd.GetPrintParams(QStringLiteral("404")));
}

TEST_P(OperationsDataTest, SummaryLabelOfOpenClosedAndEmptyContainers) {
    const qint64 box = bd.createBox(QStringLiteral("1"));
    // Two items of 1.2 and 0.8 with tare 0.05 each at price 12.5: net 2.0, cost 15 + 10 = 25.00.
    pack(box, QStringLiteral("1"), QStringLiteral("1.2"), QStringLiteral("0.05"), QStringLiteral("12.5"));
    pack(box, QStringLiteral("1"), QStringLiteral("0.8"), QStringLiteral("0.05"), QStringLiteral("12.5"));
    // The container's opening time becomes a half day past serial 45366; the summary shows only
    // the whole day.
    raw.exec(QStringLiteral("UPDATE tblBox SET fDateTime = 45366.5"));

    const std::optional<ContainerPrintFields> storedOpen = bd.GetPrintSummParams(QString::number(box));
    ASSERT_TRUE(storedOpen);
    const ContainerPrintFields& open = *storedOpen;
    EXPECT_EQ(open.sContName, QStringLiteral("Служебный контейнер"));
    EXPECT_EQ(open.sContDesc, QStringLiteral("Создан автоматически"));
    EXPECT_EQ(open.sContCounts, QStringLiteral("2"));
    EXPECT_EQ(open.sContVesNetto, QStringLiteral("2.0"));
    // While the container is open, tare and gross leave out the items' tares.
    EXPECT_EQ(open.sContVesTara, QStringLiteral("0.0"));
    EXPECT_EQ(open.sContVesGross, QStringLiteral("2.0"));
    EXPECT_EQ(open.sContCost, QStringLiteral("25.00"));
    EXPECT_EQ(open.sContDateCreate, DisplayText::shortDate(QStringLiteral("45366")));
    EXPECT_EQ(open.sContDateClosed, QStringLiteral("-----"));
    EXPECT_EQ(open.sPrintEtiketkaBox, QStringLiteral("box-format-60x40.fr3"));
    EXPECT_EQ(open.sContOperator, QStringLiteral("Admin"));
    EXPECT_EQ(open.sContBarCode, QString());

    // The type's bar code format and tare of 0.4 are set before closing, so the closed summary
    // reflects them.
    raw.exec(QStringLiteral("UPDATE tblBoxName SET fFormatBC = '26AAAAAAAAAA', fTara = 0.4"));
    bd.CloseConteyner(box, QString());
    const std::optional<ContainerPrintFields> storedClosed = bd.GetPrintSummParams(QString::number(box));
    ASSERT_TRUE(storedClosed);
    const ContainerPrintFields& closed = *storedClosed;
    // Closed, the type's 0.4 plus the two item tares of 0.05 give 0.5, and gross is 2.0 + 0.5 =
    // 2.5.
    EXPECT_EQ(closed.sContVesTara, QStringLiteral("0.5"));
    EXPECT_EQ(closed.sContVesGross, QStringLiteral("2.5"));
    EXPECT_EQ(closed.sContDateClosed, DisplayText::shortDate(serialText(host.closingTime)));
    EXPECT_EQ(closed.sContBarCode, QStringLiteral("2600000000017"));

    const qint64 empty = bd.createBox(QStringLiteral("1"));
    // A container without items has no summary.
    EXPECT_FALSE(bd.GetPrintSummParams(QString::number(empty)));

    // A type without a summary label prints none.
    raw.exec(QStringLiteral("UPDATE tblBoxName SET fEtiketka = ''"));
    EXPECT_FALSE(bd.GetPrintSummParams(QString::number(box)));
}

TEST_P(OperationsDataTest, ContentsGridShowsDecimalCommasAndFindsTheItem) {
    const qint64 box = bd.createBox(QStringLiteral("1"));
    const qint64 first = pack(box, QStringLiteral("1"), QStringLiteral("1.25"), QStringLiteral("0.01"),
                              QStringLiteral("10"), QString(), QStringLiteral("2300001012500"));
    const qint64 second = pack(box, QStringLiteral("1"), QStringLiteral("2"));

    StringGrid grid(20); // the window's design has 20 columns until rows arrive
    grid.appendRow({"№", "Наменование"});
    // The return value is the row of the item to find: second lands in row 2 after the header and
    // first.
    EXPECT_EQ(bd.RefreshGoodList(grid, box, second), 2);
    ASSERT_EQ(grid.rowCount(), 3);
    // Rows arriving reshape the grid to 10 columns while keeping the header row's text.
    EXPECT_EQ(grid.columnCount(), 10);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("Наменование"));
    EXPECT_EQ(grid.row(1), QStringList({QString::number(first), "Служебный Товар", "1", "2300001012500",
                                        "1,25", "0,01", "1,26", "10,0", "12,5", "1"}));
    // Quantity 2 at price 25: tare 0 and gross 2 without decimals, cost 50.
    EXPECT_EQ(grid.row(2).mid(4), QStringList({"2,0", "0,0", "2", "25,0", "50", "2"}));
    // An item id of 0 matches no row, so 0 comes back.
    EXPECT_EQ(bd.RefreshGoodList(grid, box, 0), 0);

    StringGrid empty(20);
    empty.appendRow({"№"});
    // An unknown container leaves the grid at its 20 columns with one blank row below the header.
    EXPECT_EQ(bd.RefreshGoodList(empty, 999, first), 0);
    ASSERT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(empty.columnCount(), 20);
    EXPECT_EQ(empty.row(1), QStringList(20, QString()));
}

TEST_P(OperationsDataTest, JournalListsThePeriodsOperations) {
    const qint64 box = bd.createBox(QStringLiteral("1"));
    raw.exec(QStringLiteral("UPDATE tblBox SET fDateTime = 45366.5, fBarCode = '2600000000017'"));
    const qint64 inBox =
        pack(box, QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("0.25"), QStringLiteral("10"),
             QStringLiteral("заметка"), QStringLiteral("2300001015009"));
    const qint64 loose = pack(0, QStringLiteral("1"), QStringLiteral("2"));
    const QDateTime now = QDateTime::currentDateTime();

    // The journal grid has 22 columns.
    StringGrid grid(22);
    grid.appendRow({"№"});
    bd.ShowJurnal(grid, now.addSecs(-3600), now.addSecs(3600));
    ASSERT_EQ(grid.rowCount(), 3);
    // Read raw so the expected time text is built from the same stored value.
    const QString written =
        rawValue(QStringLiteral("SELECT fUserRealTime FROM tblOperations WHERE fId = ?"), {inBox});
    EXPECT_EQ(grid.row(1),
              QStringList({QString::number(inBox),
                           "Фасовка в",
                           QString::number(box),
                           "Служебный контейнер",
                           DisplayText::dateTime(QStringLiteral("45366.5")),
                           "открыт",
                           "Служебный Товар",
                           "",
                           "1",
                           "1,5",
                           "1,75",
                           "0,25",
                           "10,0",
                           "15",
                           DisplayText::dateTime(packingDay()),
                           DisplayText::dateTime(serialText(QDateTime(QDate(2024, 3, 20), QTime(0, 0)))),
                           "заметка",
                           DisplayText::dateTime(written),
                           "2300001015009",
                           "1",
                           "Admin",
                           "2600000000017"}));
    // Outside containers: container 0, no type, no opening time, shown as open.
    EXPECT_EQ(grid.cell(2, 0), QString::number(loose));
    // Columns 2 to 5: container, its type, opening time and state.
    EXPECT_EQ(grid.row(2).mid(2, 4), QStringList({"0", "", "", "открыт"}));
    // The last column, the container's bar code, stays empty for a loose item.
    EXPECT_EQ(grid.cell(2, 21), QString());

    bd.CloseConteyner(box, QString());
    bd.ShowJurnal(grid, now.addSecs(-3600), now.addSecs(3600));
    // Once the container is closed, its state column shows the closing time instead of "открыт".
    EXPECT_EQ(grid.cell(1, 5), DisplayText::dateTime(serialText(host.closingTime)));

    // A period two to three days back holds no operations; the grid keeps the header and one blank
    // row of 22 cells.
    bd.ShowJurnal(grid, now.addDays(-3), now.addDays(-2));
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("№"));
    EXPECT_EQ(grid.row(1), QStringList(22, QString()));
}

// The journal keeps values raw and writes their texts when shown: a stored real reads as the engine's own
// text of it (15 digits, ".0" on whole numbers), whatever its size, as when the texts were read at once.
TEST_P(OperationsDataTest, JournalShowsStoredNumbersAsTheEngineWritesThem) {
    const double values[] = {
        0,      1,    25,   0.1 + 0.2, 1.0 / 3,         123456.789012345,    1e-5,
        2.5e-7, 1e15, 1e16, -0.75,     45366.999988426, 0.30000000000000004, 9007199254740993.0,
        1e300};
    // A fixed seed of 7 makes the random values the same on every run.
    QRandomGenerator random(7);
    std::vector<double> all(std::begin(values), std::end(values));
    for (int i = 0; i < 300; ++i)
        all.push_back(std::ldexp(random.generateDouble() - 0.5, random.bounded(-30, 60)));
    // One timestamp for every row keeps all of them inside the period shown.
    const SqlValue now = NumberText::toSqlSerial(QDateTime::currentDateTime());
    // All inserts are committed together in one transaction.
    Transaction inserts(raw);
    qint64 number = 0;
    for (const double v : all)
        raw.exec(
            QStringLiteral("INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, "
                           "fOperatorID, fQtty, fTara, fSign, fPriceOut, fUserRealTime, fNumer1, fNumer2) "
                           "VALUES (8, 0, 1, 1, 1, 1, ?, ?, 1, 2, ?, ?, ?)"),
            {v, v / 7, now, ++number, number});
    inserts.commit();
    StringGrid grid(22);
    grid.appendRow({"№"});
    const QDateTime moment = QDateTime::currentDateTime();
    bd.ShowJurnal(grid, moment.addSecs(-3600), moment.addSecs(3600));
    // The engine writes the expected texts itself from the same columns and expressions, so only
    // the decimal comma is applied here.
    const QueryResult stored = raw.query(QStringLiteral(
        "SELECT fId, fQtty, (fQtty+fTara) AS fGross, fTara, round(fQtty * fPriceOut, 2) AS fCost FROM "
        "tblOperations ORDER BY fId"));
    // The header plus one row per stored operation.
    ASSERT_EQ(grid.rowCount(), stored.rowCount() + 1);
    for (int r = 0; r < stored.rowCount(); ++r) {
        EXPECT_EQ(grid.cell(r + 1, 0), stored.value(r, 0));
        // Columns 9, 10, 11 and 13 hold net, gross, tare and cost; a mismatch prints the value
        // that was inserted.
        EXPECT_EQ(grid.cell(r + 1, 9), DisplayText::decimalComma(stored.value(r, 1))) << all[size_t(r)];
        EXPECT_EQ(grid.cell(r + 1, 10), DisplayText::decimalComma(stored.value(r, 2))) << all[size_t(r)];
        EXPECT_EQ(grid.cell(r + 1, 11), DisplayText::decimalComma(stored.value(r, 3))) << all[size_t(r)];
        EXPECT_EQ(grid.cell(r + 1, 13), DisplayText::decimalComma(stored.value(r, 4))) << all[size_t(r)];
    }
}

TEST_P(OperationsDataTest, ValuesThatAreNotNumbersStoreNothing) {
    struct Case {
        const char* name;
        QStringList values; // box, good, qtty, tara, price, date, expire, num1, num2
    };
    // A valid set of arguments; each case replaces one of them, by index, with text that is not a
    // number.
    const QStringList good{"0", "1", "1.5", "0", "25", "45366", "45371", "1", "1"};
    auto with = [&](int index, const char* value) {
        QStringList v = good;
        v[index] = QString::fromUtf8(value);
        return v;
    };
    const Case cases[] = {
        {"container", with(0, "")},
        {"good", with(1, "1); DELETE FROM tblGoodName; --")},
        {"weight with comma", with(2, "1,5")},
        {"tare", with(3, "abc")},
        {"price", with(4, "25 руб")},
        {"packing date", with(5, "15.03.2024")},
        {"expiry date", with(6, "'")},
        {"number in container", with(7, "")},
        {"number of good", with(8, "x")},
    };
    for (const Case& c : cases) {
        const QStringList& v = c.values;
        EXPECT_THROW(
            bd.InsertNewGoodFas(v[0], v[1], v[2], v[3], v[4], v[5], v[6], QString(), QString(), v[7], v[8]),
            DbError)
            << c.name;
    }
    // A CJK character in the eighth argument is rejected as well.
    EXPECT_THROW(bd.InsertNewGoodFas("0", "1", "1", "0", "25", "45366", "45371", QStringLiteral("茶"),
                                     QString(), "1", "1"),
                 DbError);
    // Without an operator user id in the host, even valid arguments are rejected.
    host.userId = QString();
    EXPECT_THROW(
        bd.InsertNewGoodFas("0", "1", "1", "0", "25", "45366", "45371", QString(), QString(), "1", "1"),
        DbError);
    // None of the rejected calls wrote anything, and the DELETE inside the good id never ran:
    // tblGoodName keeps its one row.
    EXPECT_EQ(rowCount(QStringLiteral("tblOperations")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("tblGoodName")), 1);

    // Ids that are not numbers are refused by reads, updates and deletes alike.
    EXPECT_THROW(bd.GetNextNumerators(0, QStringLiteral("1 OR 1=1")), DbError);
    EXPECT_THROW(bd.UpdateBarCodeOperations(QStringLiteral("1 OR 1=1"), QStringLiteral("1")), DbError);
    EXPECT_THROW(bd.DeleteEtiketka(QStringLiteral("")), DbError);
}

TEST_F(OperationsFileTest, FailedWriteLeavesTheDatabaseAsItWas) {
    const qint64 kept = pack(0, QStringLiteral("1"), QStringLiteral("1"));

    // Another program holds the write lock past the wait for it, so the write fails.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The unique_ptr closes the second connection when the test leaves scope, even after a failed
    // assertion.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> locker(handle, sqlite3_close);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(locker.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Both the insert and the delete fail with DbError once the wait for the lock runs out.
    EXPECT_THROW(pack(0, QStringLiteral("1"), QStringLiteral("2")), DbError);
    EXPECT_THROW(bd.DeleteEtiketka(QString::number(kept)), DbError);
    sqlite3_exec(locker.get(), "ROLLBACK", nullptr, nullptr, nullptr);

    // Only the item packed before the lock remains.
    EXPECT_EQ(rowCount(QStringLiteral("tblOperations")), 1);
    // No transaction was left open: the next write works.
    EXPECT_NO_THROW(bd.DeleteEtiketka(QString::number(kept)));
    EXPECT_EQ(rowCount(QStringLiteral("tblOperations")), 0);
}

// Builds a press input with fixed tare 0.01, price 25, packing date 2024-03-15 as a day serial and
// expiry 0; the bar code and the composer that makes one from the new id are optional.
PackedItemInput pressInput(const QString& box, const QString& good, const QString& qtty,
                           const std::function<QString(qint64)>& barCodeForId = {},
                           const QString& barCode = QString()) {
    PackedItemInput input;
    input.boxId = box;
    input.goodId = good;
    input.qtty = qtty;
    input.tara = QStringLiteral("0.01");
    input.priceOut = QStringLiteral("25");
    input.date =
        NumberText::generalForm(DateSerial::fromDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0))));
    input.dateExpire = QStringLiteral("0");
    input.barCode = barCode;
    input.barCodeForId = barCodeForId;
    return input;
}

TEST_P(OperationsDataTest, PackedItemAndItsNumberedBarCodeAreStoredTogetherOrNotAtAll) {
    const QString good = addGood(QStringLiteral("Сыр"));
    qint64 seenId = 0;
    // The composer records the id it is given, showing it is called with the id the stored row
    // receives; it returns 26 followed by that id padded to 10 digits.
    const PackedItem first = bd.InsertPackedItem(pressInput("0", good, "0.35", [&](qint64 newId) {
        seenId = newId;
        return QStringLiteral("26%1").arg(newId, 10, 10, QLatin1Char('0'));
    }));
    EXPECT_EQ(seenId, first.id);
    EXPECT_EQ(first.barCode, QStringLiteral("26%1").arg(first.id, 10, 10, QLatin1Char('0')));
    EXPECT_EQ(
        rawRow(QStringLiteral("SELECT fBarCode, fQtty, fNumer1, fNumer2 FROM tblOperations WHERE fId = ?"),
               {first.id}),
        QStringList({first.barCode, "0.35", "1", "1"}));

    // A code composed before the insert is stored as it is and the composer is not asked.
    const PackedItem second = bd.InsertPackedItem(pressInput(
        "0", good, "1", [](qint64) -> QString { throw std::runtime_error("not asked"); }, "2300015010004"));
    EXPECT_EQ(second.barCode, QStringLiteral("2300015010004"));
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fBarCode FROM tblOperations WHERE fId = ?"), {second.id}),
              second.barCode);

    // When the code cannot be made, the item is not kept either, and the next write works.
    EXPECT_THROW(bd.InsertPackedItem(pressInput(
                     "0", good, "2", [](qint64) -> QString { throw DbError(QStringLiteral("no code")); })),
                 DbError);
    EXPECT_EQ(rowCount(QStringLiteral("tblOperations")), 2);
    const qint64 next = pack(0, good, QStringLiteral("3"));
    // A server's sequence does not take back the number of a row rolled back; the file's does.
    EXPECT_EQ(next, GetParam() == Engine::Sqlite ? second.id + 1 : second.id + 2);
}

// The numbers are given inside the item's own transaction: whatever the page showed as the next ones,
// the stored numbers follow what is stored, and the totals, next numbers and label come back with them.
TEST_P(OperationsDataTest, PressGivesItsNumbersAndReadsBackWhatWasStored) {
    const QString cheese = addGood(QStringLiteral("Сыр"));
    const QString milk = addGood(QStringLiteral("Молоко"));
    const qint64 box = bd.createBox(QStringLiteral("1"));
    const QString boxText = QString::number(box);

    struct Step {
        QString box;
        QString good;
        const char* numbers; // num1 num2 next1 next2
        const char* count;
    };
    // Each numbers text is num1 num2 nextNum1 nextNum2, and count is the state's sCount: within
    // the container it counts all its items, outside containers only those of the same good.
    const Step steps[] = {
        {boxText, cheese, "1 1 2 2", "1"}, {boxText, milk, "2 1 3 2", "2"}, {boxText, cheese, "3 2 4 3", "3"},
        {"0", cheese, "1 1 2 2", "1"},     {"0", milk, "1 1 2 2", "1"},     {"0", cheese, "2 2 3 3", "2"},
    };
    for (const Step& s : steps) {
        const PackedItem item = bd.InsertPackedItem(pressInput(s.box, s.good, "1.5"));
        EXPECT_EQ(QStringList({item.num1, item.num2, item.nextNum1, item.nextNum2}).join(u' '),
                  QString::fromLatin1(s.numbers))
            << "container " << s.box.toStdString() << " good " << s.good.toStdString();
        EXPECT_EQ(item.state.sCount, QString::fromLatin1(s.count));
        EXPECT_EQ(item.label.sPrintNumer1, item.num1);
        EXPECT_EQ(item.label.sPrintNumer2, item.num2);
        EXPECT_EQ(item.label.sPrintAutoNum, QString::number(item.id));
        EXPECT_EQ(item.label.sPrintName, s.good == cheese ? QStringLiteral("Сыр") : QStringLiteral("Молоко"));
        EXPECT_EQ(item.label.sPrintWeight, QStringLiteral("1.5"));
    }
    // A write by another connection between two presses: the next press counts it.
    raw.exec(QStringLiteral(
                 "INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, "
                 "fOperatorID, fSign, fUserId, fNumer1, fNumer2) VALUES (8, 0, ?, 1, 1, 1, 1, 1, 3, 3)"),
             {cheese.toLongLong()});
    const PackedItem after = bd.InsertPackedItem(pressInput("0", cheese, "2"));
    // The raw row is counted: after loose cheese 1 and 2 and the raw 3, this press gets 4.
    EXPECT_EQ(after.num2, QStringLiteral("4"));
    EXPECT_EQ(after.state.sCount, QStringLiteral("4"));
    // Net 1.5 + 1.5 + 2 = 5, since the raw row adds no weight; gross adds three tares of 0.01 to
    // give 5.03; cost is 5 × 25 = 125.
    EXPECT_EQ(after.state.sVesNetto, QStringLiteral("5"));
    EXPECT_EQ(after.state.sVesGross, QStringLiteral("5.03"));
    EXPECT_EQ(after.state.sCost, QStringLiteral("125"));
}

INSTANTIATE_FOR_ENGINES(OperationsDataTest);

} // namespace

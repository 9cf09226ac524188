/*
 * Runs the container data calls against each database engine the fixture is instantiated for.
 * Container types are created, edited, listed and refused on bad input. Containers are filled with
 * pack, closed with their totals and barcode frozen, then reopened and closed again. Loose items
 * are gathered into a per-good container, and refreshConteyner fills a grid filtered by operator
 * and period. Each test starts with one type in tblBoxName (id 1, the service container) and
 * operator 1 in host.userId. Closing dates come from host.closingTime, so a test can move that
 * clock and compare the stored date.
 */
#include "PackingDbTest.h"

#include "data/DbError.h"
#include "data/DisplayText.h"

namespace {

using ContainerDataTest = EnginePackingDbTest;

// The new type gets id 2, after the one type already present. Its name holds a quote and a
// semicolon, so such text must be stored as plain data.
TEST_P(ContainerDataTest, ContainerTypesRoundTrip) {
    const qint64 id = bd.createBoxName(QStringLiteral("Ящик 'большой'; 60x40"), QStringLiteral("Описание"),
                                       QStringLiteral("box.fr3"), QStringLiteral("0"),
                                       QStringLiteral("26AAAAAAAAAA"), QStringLiteral("0.5"));
    EXPECT_EQ(id, 2);

    // The lookup returns an optional. The tare comes back as a number, while the kind and the
    // barcode template come back as text.
    const auto type = bd.GetConteinerTaraAndBC(QString::number(id));
    ASSERT_TRUE(type);
    EXPECT_DOUBLE_EQ(type->tare, 0.5);
    EXPECT_EQ(type->kind, QStringLiteral("0"));
    EXPECT_EQ(type->pattern, QStringLiteral("26AAAAAAAAAA"));

    // Changes every field of type 2. The tare written as "2" is read back in the list as "2.0".
    bd.updateBoxName(QString::number(id), QStringLiteral("Ящик"), QStringLiteral("Д"), QString(),
                     QStringLiteral("1"), QStringLiteral("COPY"), QStringLiteral("2"));
    StringGrid list;
    // The list holds every type, with the service type in row 0. selectedRow points at the row of
    // the id passed, here row 1.
    bd.selectBoxNameToList(list, id);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.row(1),
              QStringList({QStringLiteral("2"), QStringLiteral("Ящик"), QStringLiteral("Д"), QString(),
                           QStringLiteral("1"), QStringLiteral("COPY"), QStringLiteral("2.0")}));
    EXPECT_EQ(list.selectedRow, 1);

    // The menu has one entry per type, and each entry's tag is that type's id.
    const QVector<MenuEntry> menu = bd.selectBoxNameToMeny();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].caption, QStringLiteral("Служебный контейнер"));
    EXPECT_EQ(menu[0].tag, 1);
    EXPECT_EQ(menu[1].tag, 2);

    EXPECT_FALSE(bd.GetConteinerTaraAndBC(QStringLiteral("42"))) << "an unknown type";
}

// Three calls are refused: a tare written with a comma ("0,5"), a kind that is not a number ("'"),
// and an update of type 1 with an empty tare. None of them writes anything, so the table keeps its
// single row and that row keeps its name.
TEST_P(ContainerDataTest, TypeValuesThatAreNotNumbersAreRefused) {
    EXPECT_THROW(bd.createBoxName(QStringLiteral("a"), QString(), QString(), QStringLiteral("0"), QString(),
                                  QStringLiteral("0,5")),
                 DbError);
    EXPECT_THROW(bd.createBoxName(QStringLiteral("a"), QString(), QString(), QStringLiteral("'"), QString(),
                                  QStringLiteral("0")),
                 DbError);
    EXPECT_THROW(bd.updateBoxName(QStringLiteral("1"), QStringLiteral("a"), QString(), QString(),
                                  QStringLiteral("0"), QString(), QString()),
                 DbError);
    EXPECT_EQ(rowCount(QStringLiteral("tblBoxName")), 1);
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fBoxName FROM tblBoxName")),
              QStringLiteral("Служебный контейнер"));
}

// Two items go into one container. The net weight is 1.234 + 0.766 = 2, and the gross weight adds
// their tares 0.01 and 0.02 to give 2.03.
TEST_P(ContainerDataTest, LiveTotalsAndClosingFreezeThem) {
    const qint64 type =
        bd.createBoxName(QStringLiteral("Ящик"), QString(), QStringLiteral("box.fr3"), QStringLiteral("0"),
                         QStringLiteral("28SSSSSSWWWW"), QStringLiteral("0.5"));
    host.userId = QStringLiteral("1");
    const qint64 box = bd.createBox(QString::number(type));
    const QString good = addGood(QStringLiteral("Сыр"));
    pack(box, good, QStringLiteral("1.234"), QStringLiteral("0.01"), QStringLiteral("10"));
    pack(box, good, QStringLiteral("0.766"), QStringLiteral("0.02"), QStringLiteral("45.99"));

    ContainerState state = bd.GetConteinerState(box);
    EXPECT_EQ(state.sCount, QStringLiteral("2"));
    EXPECT_EQ(state.sVesNetto, QStringLiteral("2")); // a whole sum reads without a decimal point
    EXPECT_EQ(state.sVesGross, QStringLiteral("2.03"));
    EXPECT_EQ(state.sCost, QStringLiteral("47.57")); // 12.34 + 35.23, each item rounded first
    EXPECT_EQ(state.sName, QStringLiteral("Ящик"));
    EXPECT_EQ(state.containerNameId, type);
    EXPECT_TRUE(state.isOpened);
    EXPECT_FALSE(bd.ifConteynerClosed(box));

    // Closing writes the totals into the container's tblBox row. With template 28SSSSSSWWWW, the
    // stored code 2800475720001 carries the cost 47.57 as 004757 in the S places and the net
    // weight 2 as 2000 in the W places, followed by one more digit.
    bd.CloseConteyner(box, QString());
    EXPECT_TRUE(bd.ifConteynerClosed(box));
    const QueryResult row =
        raw.query(QStringLiteral(
                      "SELECT fIsClose, fCount, fVes, fTara, fDateClose, fBarCode FROM tblBox WHERE fId = ?"),
                  {box});
    EXPECT_EQ(row.value(0, 0), QStringLiteral("1"));
    EXPECT_EQ(row.value(0, 1), QStringLiteral("2"));
    // The stored weight is the net sum, which reads back as 2.0.
    EXPECT_EQ(row.value(0, 2), QStringLiteral("2.0"));
    EXPECT_EQ(row.value(0, 3), QStringLiteral("0.53")); // items' tares and the container's own
    EXPECT_EQ(row.value(0, 4), serialText(host.closingTime));
    EXPECT_EQ(row.value(0, 5), QStringLiteral("2800475720001"));

    // After closing, the container reads as not opened.
    state = bd.GetConteinerState(box);
    EXPECT_FALSE(state.isOpened);
}

TEST_P(ContainerDataTest, EmptyContainerClosesWithItsOwnTare) {
    const qint64 type = bd.createBoxName(QStringLiteral("Лоток"), QString(), QString(), QStringLiteral("0"),
                                         QString(), QStringLiteral("0.5"));
    const qint64 box = bd.createBox(QString::number(type));
    const ContainerState state = bd.GetConteinerState(box);
    EXPECT_EQ(QStringList({state.sCount, state.sVesNetto, state.sVesGross, state.sCost}),
              QStringList({"0", "0", "0", "0"}));

    bd.CloseConteyner(box, QString());
    const QueryResult row =
        raw.query(QStringLiteral("SELECT fCount, fVes, fTara, fBarCode FROM tblBox WHERE fId = ?"), {box});
    EXPECT_EQ(row.value(0, 0), QStringLiteral("0"));
    EXPECT_EQ(row.value(0, 1), QStringLiteral("0.0"));
    EXPECT_EQ(row.value(0, 2), QStringLiteral("0.5"));
    EXPECT_EQ(row.value(0, 3), QString()); // no template, no barcode
}

// Type 1 is given the COPY template. Closing with an empty template then leaves the barcode empty,
// while a template passed by the caller is filled in from the container.
TEST_P(ContainerDataTest, CopyTemplateTakesTheCallersTemplateOrNothing) {
    raw.exec(QStringLiteral("UPDATE tblBoxName SET fFormatBC = 'COPY', fTypeBC = 0 WHERE fId = 1"));
    const QString good = addGood(QStringLiteral("Сыр"), QStringLiteral("7"));

    const qint64 fromList = bd.createBox(QStringLiteral("1"));
    pack(fromList, good, QStringLiteral("1"));
    bd.CloseConteyner(fromList, QString());
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fBarCode FROM tblBox WHERE fId = ?"), {fromList}), QString());

    // The item template's C and P are plain letters in a container code.
    const qint64 perGood = bd.createBox(QStringLiteral("1"));
    pack(perGood, good, QStringLiteral("1.5"));
    // The weight 1.5 fills the four W places as 1500, and a thirteenth digit, 3, is appended.
    bd.CloseConteyner(perGood, QStringLiteral("29WWWWCCPPPP"));
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fBarCode FROM tblBox WHERE fId = ?"), {perGood}),
              QStringLiteral("291500CCPPPP3"));
}

// Reopening clears the frozen count, weights, closing date and barcode. The second close then sums
// both items, 1 + 2.5 = 3.5 kg in 2 items, and stores the moved clock's time.
TEST_P(ContainerDataTest, ReopenAndCloseAgainCountsTheNewItem) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 box = bd.createBox(QStringLiteral("1"));
    pack(box, good, QStringLiteral("1"));
    bd.CloseConteyner(box, QString());

    bd.OpenConteyner(box);
    EXPECT_EQ(
        rawRow(QStringLiteral(
                   "SELECT fIsClose, fCount, fVes, fTara, fDateClose, fBarCode FROM tblBox WHERE fId = ?"),
               {box}),
        QStringList({"0", "0", "0.0", "0.0", "0.0", ""}));

    pack(box, good, QStringLiteral("2.5"));
    host.closingTime = host.closingTime.addDays(1);
    bd.CloseConteyner(box, QString());
    const QueryResult closed =
        raw.query(QStringLiteral("SELECT fCount, fVes, fDateClose FROM tblBox WHERE fId = ?"), {box});
    EXPECT_EQ(closed.value(0, 0), QStringLiteral("2"));
    EXPECT_EQ(closed.value(0, 1), QStringLiteral("3.5"));
    EXPECT_EQ(closed.value(0, 2), serialText(host.closingTime));
}

// An item packed with container 0 is outside any container, so it reads as not closed. Unknown
// container ids and item ids also read as not closed.
TEST_P(ContainerDataTest, ClosedTestsByContainerAndByItem) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 open = bd.createBox(QStringLiteral("1"));
    const qint64 closed = bd.createBox(QStringLiteral("1"));
    const qint64 inOpen = pack(open, good, QStringLiteral("1"));
    const qint64 inClosed = pack(closed, good, QStringLiteral("1"));
    const qint64 loose = pack(0, good, QStringLiteral("1"));
    bd.CloseConteyner(closed, QString());

    EXPECT_FALSE(bd.ifConteynerClosed(open));
    EXPECT_TRUE(bd.ifConteynerClosed(closed));
    EXPECT_FALSE(bd.ifConteynerClosed(999));
    EXPECT_FALSE(bd.ifGoodInConteynerClosed(QString::number(inOpen)));
    EXPECT_TRUE(bd.ifGoodInConteynerClosed(QString::number(inClosed)));
    EXPECT_FALSE(bd.ifGoodInConteynerClosed(QString::number(loose)));
    EXPECT_FALSE(bd.ifGoodInConteynerClosed(QStringLiteral("999")));
}

// An unknown container id reads an empty name and zero totals, and closing it adds no row to
// tblBox.
TEST_P(ContainerDataTest, UnknownContainerReadsZeroAndClosingWritesNothing) {
    const ContainerState state = bd.GetConteinerState(77);
    EXPECT_EQ(state.sName, QString());
    EXPECT_FALSE(state.isOpened);
    EXPECT_EQ(state.sCount, QStringLiteral("0"));
    bd.CloseConteyner(77, QString());
    EXPECT_EQ(rowCount(QStringLiteral("tblBox")), 0);
}

// Operator 1 packs cheese 1.25 and cheese 0.75 with tare 0.1, plus milk. A new operator then packs
// cheese 9. Only the first two items count for operator 1 and cheese.
TEST_P(ContainerDataTest, ItemsOutsideContainersMoveIntoAPerGoodContainer) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("7"), QStringLiteral("10"),
                                   QStringLiteral("28SSSSSSWWWW"));
    const QString milk = addGood(QStringLiteral("Молоко"));
    pack(0, cheese, QStringLiteral("1.25"));
    pack(0, cheese, QStringLiteral("0.75"), QStringLiteral("0.1"));
    pack(0, milk, QStringLiteral("3"));
    // CreateNewUser gives the new operator's id. One item is packed under that id, and then the
    // operator is set back to 1.
    host.userId = QString::number(bd.CreateNewUser());
    pack(0, cheese, QStringLiteral("9"));
    host.userId = QStringLiteral("1");

    // Totals for operator 1 and cheese: 2 items, net 1.25 + 0.75 = 2, and gross 2.1 with the 0.1
    // tare. These totals name no container.
    ContainerState state = bd.GetConteinerStateCont0(QStringLiteral("1"), cheese);
    EXPECT_EQ(QStringList({state.sCount, state.sVesNetto, state.sVesGross, state.sCost}),
              QStringList({"2", "2", "2.1", "50"}));
    EXPECT_EQ(state.sName, QString());
    EXPECT_EQ(bd.GetConteinerStateCont0(QStringLiteral("1"), QString()).sCount, QStringLiteral("0"))
        << "an empty good counts as good 0";

    // The container is described by the good's tenth print field, else by its name.
    const ContainerData::GoodContainer made = bd.createBoxForGoodId(cheese, QStringLiteral("1"));
    const qint64 box = made.id;
    EXPECT_EQ(made.goodBarCodeTemplate, QStringLiteral("28SSSSSSWWWW"));
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fBoxDesc FROM tblBox WHERE fId = ?"), {box}),
              QStringLiteral("Сыр"));
    // Moves only operator 1's loose cheese into the new container. Afterwards that operator's
    // loose cheese totals read zero.
    bd.UpdateGoodInNewConteyner0(QStringLiteral("1"), cheese, QString::number(box));

    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = ?"), {box}),
              QStringLiteral("2"));
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = 0")),
              QStringLiteral("2"))
        << "the milk and the other operator's cheese stay outside";
    EXPECT_EQ(bd.GetConteinerStateCont0(QStringLiteral("1"), cheese).sCount, QStringLiteral("0"));

    // Once sMemo10 is set, milk's per-good container takes that text as its description instead of
    // the good's name.
    std::optional<GoodParameters> stored = bd.GetGoodParameters(milk);
    ASSERT_TRUE(stored);
    GoodParameters withMemo = *stored;
    withMemo.sMemo10 = QStringLiteral("Молоко 3,2%");
    bd.UpdateGoodParameters(milk, withMemo);
    const qint64 milkBox = bd.createBoxForGoodId(milk, QStringLiteral("1")).id;
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fBoxDesc FROM tblBox WHERE fId = ?"), {milkBox}),
              QStringLiteral("Молоко 3,2%"));
}

// An empty operator, a type id with SQL after it and a container id of "x" are all refused before
// any row is written.
TEST_P(ContainerDataTest, OperatorAndIdsMustBeNumbers) {
    host.userId = QString(); // nobody signed in
    EXPECT_THROW(bd.createBox(QStringLiteral("1")), DbError);
    host.userId = QStringLiteral("1");
    EXPECT_THROW(bd.createBox(QStringLiteral("1; DROP TABLE tblBox")), DbError);
    EXPECT_THROW(bd.UpdateGoodInNewConteyner0(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("x")),
                 DbError);
    EXPECT_EQ(rowCount(QStringLiteral("tblBox")), 0);
}

// Builds three containers: id 1 is open and empty, id 2 is closed holding 1.5, and id 3 is made
// per good by operator 2.
class ContainerListTest : public EnginePackingDbTest {
protected:
    qint64 open = 0;
    qint64 closed = 0;
    qint64 perGood = 0;

    void SetUp() override {
        EnginePackingDbTest::SetUp();
        // When the base fixture has skipped the test, nothing more is set up.
        if (IsSkipped())
            return;
        // The inserted user becomes operator 2, and the list shows this name for the per-good
        // container.
        raw.exec(QStringLiteral(
            "INSERT INTO tblUsers (fLogin, fFullName, fPass, fRights) VALUES ('Оля', 'Оля', '', 0)"));
        const QString good = addGood(QStringLiteral("Сыр"));
        open = bd.createBox(QStringLiteral("1"));
        closed = bd.createBox(QStringLiteral("1"));
        pack(closed, good, QStringLiteral("1.5"));
        bd.CloseConteyner(closed, QString());
        host.userId = QStringLiteral("2");
        perGood = bd.createBoxForGoodId(good, QStringLiteral("1")).id;
        // Opening times on three days.
        raw.exec(QStringLiteral("UPDATE tblBox SET fDateTime = 45366.25 + fId"));
    }
};

// An open container shows its running weight and count, a closed one what was stored at closing; the
// last row sums the list.
TEST_P(ContainerListTest, RowsShowStateWeightsAndOperator) {
    // Two items in the open container make its running weight 0.75 and its count 2.
    pack(open, QStringLiteral("1"), QStringLiteral("0.25"));
    pack(open, QStringLiteral("1"), QStringLiteral("0.5"));
    StringGrid grid(7);
    grid.appendRow({"№п/п", "Дата создания", "Имя", "Вес,кг.", "К-во", "Дата закрытия", "Оператор"});
    // The closed container is passed as the one to select. showAll with no period lists every
    // container.
    EXPECT_EQ(bd.refreshConteyner(grid, QDateTime(), QDateTime(), closed, true, QString()), 2);

    ASSERT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("№п/п")) << "the header row stays";
    // Weights are shown with a decimal comma. An open container shows "открыт" where a closed one
    // shows its closing time.
    EXPECT_EQ(grid.row(1),
              QStringList({QString::number(open), DisplayText::dateTime(QStringLiteral("45367.25")),
                           QStringLiteral("Служебный контейнер"), QStringLiteral("0,75"), QStringLiteral("2"),
                           QStringLiteral("открыт"), QStringLiteral("Admin")}));
    EXPECT_EQ(grid.row(2),
              QStringList({QString::number(closed), DisplayText::dateTime(QStringLiteral("45368.25")),
                           QStringLiteral("Служебный контейнер"), QStringLiteral("1,5"), QStringLiteral("1"),
                           DisplayText::dateTime(serialText(host.closingTime)), QStringLiteral("Admin")}));
    // The per-good container's name is its description followed by its type's name in brackets.
    EXPECT_EQ(grid.cell(3, 2), QStringLiteral("Сыр [Служебный контейнер]"));
    EXPECT_EQ(grid.cell(3, 6), QStringLiteral("Оля"));
    EXPECT_EQ(grid.cell(3, 3), QStringLiteral("0")) << "an open container without items";
    // The totals row counts 3 containers, sums the weights 0.75 + 1.5 + 0 = 2.25 and sums the
    // items 2 + 1 + 0 = 3.
    EXPECT_EQ(grid.row(4), QStringList({QString(), QString(), QStringLiteral("Итого: 3"),
                                        QStringLiteral("2,25"), QStringLiteral("3"), QString(), QString()}));
}

// Ids 1 to 3 were opened at 45367.25, 45368.25 and 45369.25. Operator 1 opened ids 1 and 2, and
// operator 2 opened id 3.
TEST_P(ContainerListTest, FiltersByOperatorAndOpeningTime) {
    struct Case {
        const char* name;
        bool showAll;
        QString userId;
        QDateTime from;
        QDateTime to;
        QStringList ids;
    };
    const QDateTime day2 = DateSerial::toDateTime(45368);
    // The period from 45368.25 to 45369.25 catches ids 2 and 3 at its two ends. The period 45368
    // to 45370 with operator 1 leaves only id 2. For ten days later nothing matches, yet the grid
    // still ends with one row whose first cell is empty.
    const Case cases[] = {
        // The totals row closes every list that has rows.
        {"all", true, QString(), {}, {}, {"1", "2", "3", ""}},
        {"one operator", true, QStringLiteral("2"), {}, {}, {"3", ""}},
        {"period, both ends included",
         false,
         QString(),
         day2.addSecs(6 * 3600),
         DateSerial::toDateTime(45369.25),
         {"2", "3", ""}},
        {"period and operator", false, QStringLiteral("1"), day2, day2.addDays(2), {"2", ""}},
        {"nothing", false, QString(), day2.addDays(10), day2.addDays(11), {""}},
    };
    for (const Case& c : cases) {
        StringGrid grid(7);
        grid.appendRow({"header"});
        bd.refreshConteyner(grid, c.from, c.to, 0, c.showAll, c.userId);
        QStringList ids;
        // Row 0 is the header, so ids are read from row 1 on. The last id read is the totals row's
        // empty cell.
        for (int r = 1; r < grid.rowCount(); ++r)
            ids << grid.cell(r, 0);
        EXPECT_EQ(ids, c.ids) << c.name;
        // Filling the grid never changes its seven columns.
        EXPECT_EQ(grid.columnCount(), 7) << c.name;
    }
}

INSTANTIATE_FOR_ENGINES(ContainerDataTest);
INSTANTIATE_FOR_ENGINES(ContainerListTest);

} // namespace

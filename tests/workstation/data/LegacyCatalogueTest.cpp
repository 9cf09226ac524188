/*
 * Opens a database that LegacyDatabase builds from legacy_catalogue.sql and checks what the read
 * methods return for data in that older form: texts stored as Windows-1251 bytes, and numbers
 * written as literals. Each test gets a fresh fixture, whose SetUp opens the file before the
 * checks run. The tests cover goods, container totals, the next numbers, the container grid, and
 * the field values of item and container labels. Dates are compared through DisplayText, so the
 * tests state only which stored value is shown, not the text it is shown as.
 */
#include "LegacyDatabase.h"
#include "PackingDbTest.h"

#include "data/DisplayText.h"

namespace {

// The data store on a database written by a Windows installation: its texts are Windows-1251 bytes and
// its numbers went in as literals.
class LegacyCatalogueTest : public testing::Test {
protected:
    // The script named here is turned into a database file whose path SetUp opens.
    LegacyDatabase legacy{{QStringLiteral("legacy_catalogue.sql")}};
    PackingHost host;
    TTSqlBD bd;

    void SetUp() override {
        bd.setHost(&host);
        bd.OpenBD(legacy.path());
    }
};

TEST_F(LegacyCatalogueTest, GoodsReadAsStored) {
    const std::optional<GoodParameters> storedCheese = bd.GetGoodParameters(QStringLiteral("1"));
    ASSERT_TRUE(storedCheese);
    const GoodParameters& cheese = *storedCheese;
    EXPECT_EQ(cheese.sName, QStringLiteral("Сыр 'Голландский'"));
    EXPECT_EQ(cheese.sCode, QStringLiteral("0042"));
    EXPECT_EQ(cheese.sDesc, QStringLiteral("Твёрдый сыр; 45% \"жирности\""));
    EXPECT_EQ(cheese.sPrice, QStringLiteral("312.5"));
    EXPECT_EQ(cheese.sTara, QStringLiteral("0.015"));
    // The cheese's stored date reads as "0.0", while the sausage's reads "45366.0".
    EXPECT_EQ(cheese.sDate, QStringLiteral("0.0"));
    EXPECT_EQ(cheese.sExpire, QStringLiteral("30.0"));
    EXPECT_EQ(cheese.sVesCode, QStringLiteral("12"));
    EXPECT_EQ(cheese.sMemo1, QStringLiteral("Хранить при t° от 0 до +6"));
    EXPECT_EQ(cheese.sMemo10, QStringLiteral("Сыр голландский весовой"));

    const std::optional<GoodParameters> storedSausage = bd.GetGoodParameters(QStringLiteral("2"));
    ASSERT_TRUE(storedSausage);
    const GoodParameters& sausage = *storedSausage;
    EXPECT_EQ(sausage.sPrice, QStringLiteral("25.0"));
    EXPECT_EQ(sausage.sDate, QStringLiteral("45366.0"));
    EXPECT_EQ(sausage.sEtiketka, QStringLiteral("C:\\Этикетки\\колбаса.fr3"));
    EXPECT_EQ(sausage.sANumType, QStringLiteral("2"));

    const std::optional<GoodParameters> storedButter = bd.GetGoodParameters(QStringLiteral("3"));
    ASSERT_TRUE(storedButter);
    const GoodParameters& butter = *storedButter;
    // A NULL memo column reads as a null string.
    EXPECT_EQ(butter.sMemo1, QString()); // NULL memo
    EXPECT_EQ(butter.sEan13, QStringLiteral("0"));

    StringGrid list;
    // With id 0 nothing is selected; rows come out sorted by name.
    bd.selectGoodsToList(list, 0);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(QStringList({list.cell(0, 1), list.cell(1, 1), list.cell(2, 1)}),
              QStringList({"Колбаса", "Масло", "Сыр 'Голландский'"}));
    // Good 1 has a packed item, so deleting it is refused with 1; good 3 returns 0 and is deleted.
    EXPECT_EQ(bd.DeleteGoods(QStringLiteral("1")), 1);
    EXPECT_EQ(bd.DeleteGoods(QStringLiteral("3")), 0);
}

TEST_F(LegacyCatalogueTest, TotalsOfContainersAndOfLooseItems) {
    const ContainerState closed = bd.GetConteinerState(1);
    // Gross is 2.515, that is net 2.5 plus 0.015.
    EXPECT_EQ(QStringList({closed.sCount, closed.sVesNetto, closed.sVesGross, closed.sCost}),
              QStringList({"2", "2.5", "2.515", "407.5"}));
    EXPECT_EQ(closed.sName, QStringLiteral("Ящик малый"));
    EXPECT_EQ(closed.containerNameId, 1);
    EXPECT_FALSE(closed.isOpened);
    EXPECT_EQ(closed.sDateOpen, DisplayText::dateTime(QStringLiteral("45366.375")));

    const ContainerState open = bd.GetConteinerState(2);
    EXPECT_TRUE(open.isOpened);
    EXPECT_EQ(QStringList({open.sCount, open.sVesNetto, open.sCost}), QStringList({"1", "0.8", "250"}));

    // The totals here are one item, with net and gross both 2 and a cost of 50.
    const ContainerState loose = bd.GetConteinerStateCont0(QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(QStringList({loose.sCount, loose.sVesNetto, loose.sVesGross, loose.sCost}),
              QStringList({"1", "2", "2", "50"}));

    const OperationsData::NextNumbers next = bd.GetNextNumerators(1, QStringLiteral("1"));
    EXPECT_EQ(QStringList({next.num1, next.num2}), QStringList({"3", "2"}));

    // The grid has seven columns and a header row; refreshConteyner adds its rows after the
    // header.
    StringGrid grid(7);
    grid.appendRow({"№п/п"});
    bd.refreshConteyner(grid, QDateTime(), QDateTime(), 0, true, QString());
    ASSERT_EQ(grid.rowCount(), 5) << "three containers and the totals row";
    // mid(2) skips the first two columns. The weight is shown with a comma, "2,5", where
    // GetConteinerState gives "2.5".
    EXPECT_EQ(grid.row(1).mid(2),
              QStringList({"Ящик малый", "2,5", "2", DisplayText::dateTime("45366.75"), "Кладовщик"}));
    // Row 3's name joins the good's memo10 text with the container name in brackets.
    EXPECT_EQ(grid.cell(3, 2), QStringLiteral("Сыр голландский весовой [Лоток]"));
}

TEST_F(LegacyCatalogueTest, LabelValuesOfAnItemAndAContainer) {
    const std::optional<ItemPrintFields> storedItem = bd.GetPrintParams(QStringLiteral("1"));
    ASSERT_TRUE(storedItem);
    const ItemPrintFields& item = *storedItem;
    EXPECT_EQ(item.sPrintName, QStringLiteral("Сыр 'Голландский'"));
    EXPECT_EQ(item.sPrintPrice, QStringLiteral("312.5"));
    // The cost is 312.5 times 1.2, shown with two decimals.
    EXPECT_EQ(item.sPrintCost, QStringLiteral("375.00"));
    EXPECT_EQ(item.sPrintWeight, QStringLiteral("1.2"));
    EXPECT_EQ(item.sPrintTara, QStringLiteral("0.015"));
    // The gross is the weight 1.2 plus the tare 0.015.
    EXPECT_EQ(item.sPrintGross, QStringLiteral("1.215"));
    EXPECT_EQ(item.sPrintDate, DisplayText::shortDate(QStringLiteral("45366")));
    // The expiry is the packing date plus the good's 30: 45366 + 30 = 45396.
    EXPECT_EQ(item.sPrintExpire, DisplayText::shortDate(QStringLiteral("45396")));
    EXPECT_EQ(item.sPrintNote, QStringLiteral("Первая; \"партия\" 'А'"));
    EXPECT_EQ(item.sPrintBarCode, QStringLiteral("2300042012004"));
    EXPECT_EQ(item.sPrintOperatorName, QStringLiteral("Кладовщик"));
    EXPECT_EQ(item.sPrintMemo1, QStringLiteral("Хранить при t° от 0 до +6"));

    const std::optional<ContainerPrintFields> storedBox = bd.GetPrintSummParams(QStringLiteral("1"));
    ASSERT_TRUE(storedBox);
    const ContainerPrintFields& box = *storedBox;
    EXPECT_EQ(box.sContName, QStringLiteral("Ящик малый"));
    EXPECT_EQ(box.sContDesc, QStringLiteral("Картон 60х40"));
    EXPECT_EQ(box.sContCounts, QStringLiteral("2"));
    EXPECT_EQ(box.sContVesNetto, QStringLiteral("2.5"));
    EXPECT_EQ(box.sContVesTara, QStringLiteral("0.515"));
    // Gross 3.015 is net 2.5 plus container tare 0.515.
    EXPECT_EQ(box.sContVesGross, QStringLiteral("3.015"));
    EXPECT_EQ(box.sContCost, QStringLiteral("407.5"));
    EXPECT_EQ(box.sContDateCreate, DisplayText::shortDate(QStringLiteral("45366")));
    EXPECT_EQ(box.sContDateClosed, DisplayText::shortDate(QStringLiteral("45366.75")));
    EXPECT_EQ(box.sContOperator, QStringLiteral("Кладовщик"));
    EXPECT_EQ(box.sContBarCode, QStringLiteral("2800407502500"));

    // The per-good container holds an item, but its type has no summary label.
    EXPECT_FALSE(bd.GetPrintSummParams(QStringLiteral("3")));
}

} // namespace

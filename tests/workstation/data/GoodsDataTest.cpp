/*
 * Tests for how goods are stored, read back, listed, found by code and deleted, run once for each
 * engine that INSTANTIATE_FOR_ENGINES lists. Each test starts from a database whose tblGoodName
 * already holds one good, id 1, named "Служебный Товар". Tests write sampleGood through
 * NewGoodParameters or UpdateGoodParameters and compare what GetGoodParameters returns. The
 * fixture helpers rawValue and rowCount read columns and tables directly. Refused input must throw
 * DbError and leave the tables as they were.
 */
#include "PackingDbTest.h"

#include "data/DbError.h"

namespace {

using GoodsDataTest = EnginePackingDbTest;

// Builds a good with quotes, semicolons, SQL text and a CR LF pair in its texts, all of which must
// come back unchanged. Price, tare, shelf life and memos 2 to 9 are left empty so the tests can
// see how empty values are read.
GoodParameters sampleGood() {
    GoodParameters good;
    good.sName = QStringLiteral("Сыр 'Российский'; 45%");
    // The leading zeros let a test tell a text code from a number.
    good.sCode = QStringLiteral("0042");
    good.sDesc = QStringLiteral("Desc with \"quotes\", 'apostrophes' and ; -- DROP TABLE tblGoodName;");
    // This is a whole number given as text; it reads back as a real, "45366" becoming "45366.0".
    good.sDate = QStringLiteral("45366");
    good.sEtiketka = QStringLiteral("C:\\Labels\\cheese.fr3");
    good.sEan13 = QStringLiteral("1");
    good.sShablonBarCode = QStringLiteral("*CCCCCC*");
    good.sVesCode = QStringLiteral("17");
    good.sMemo1 = QStringLiteral("Доп. текст\r\nвторая строка");
    good.sMemo10 = QStringLiteral("Сыр для коробки");
    good.sEtiketka2 = QStringLiteral("sum.fr3");
    good.sEan132 = QStringLiteral("0");
    good.sShablonBarCode2 = QStringLiteral("28SSSSSSWWWW");
    good.sANumType = QStringLiteral("2");
    return good;
}

// NewGoodParameters returns the new id as a number, and GetGoodParameters takes it as a string.
TEST_P(GoodsDataTest, NewGoodReadsBackWithEmptyNumbersAsZero) {
    const QString id = QString::number(bd.NewGoodParameters(sampleGood()));

    const std::optional<GoodParameters> storedLoaded = bd.GetGoodParameters(id);
    ASSERT_TRUE(storedLoaded);
    const GoodParameters& loaded = *storedLoaded;
    const GoodParameters expected = sampleGood();
    EXPECT_EQ(loaded.sName, expected.sName);
    EXPECT_EQ(loaded.sCode, QStringLiteral("0042")); // a code is text: the leading zeros stay
    EXPECT_EQ(loaded.sDesc, expected.sDesc);
    // Empty price, tare and shelf life are stored as 0 and read as reals.
    EXPECT_EQ(loaded.sPrice, QStringLiteral("0.0"));
    EXPECT_EQ(loaded.sTara, QStringLiteral("0.0"));
    EXPECT_EQ(loaded.sExpire, QStringLiteral("0.0"));
    EXPECT_EQ(loaded.sDate, QStringLiteral("45366.0"));
    EXPECT_EQ(loaded.sEtiketka, expected.sEtiketka);
    EXPECT_EQ(loaded.sEan13, QStringLiteral("1"));
    EXPECT_EQ(loaded.sShablonBarCode, expected.sShablonBarCode);
    EXPECT_EQ(loaded.sVesCode, QStringLiteral("17"));
    EXPECT_EQ(loaded.sMemo1, expected.sMemo1);
    // Memos that were never set come back as null strings, not as "0.0" like the empty numbers.
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(loaded.memo(n), QString()) << "memo " << n;
    EXPECT_EQ(loaded.sMemo10, expected.sMemo10);
    EXPECT_EQ(loaded.sEtiketka2, expected.sEtiketka2);
    EXPECT_EQ(loaded.sEan132, QStringLiteral("0"));
    EXPECT_EQ(loaded.sShablonBarCode2, expected.sShablonBarCode2);
    EXPECT_EQ(loaded.sANumType, QStringLiteral("2"));
    // fType is not compared through GoodParameters here, so it is read with a bound parameter; a
    // good made by NewGoodParameters is expected to have type 1.
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fType FROM tblGoodName WHERE fId = ?"), {id}),
              QStringLiteral("1"));
}

TEST_P(GoodsDataTest, UpdateRewritesEveryValueOfThatGoodOnly) {
    const QString id = QString::number(bd.NewGoodParameters(sampleGood()));
    GoodParameters changed = sampleGood();
    changed.sName = QStringLiteral("Новое имя");
    changed.sPrice = QStringLiteral("12.5");
    // Clearing this number field must store 0. It reads back as "0", in integer form, where an
    // empty price reads as "0.0".
    changed.sVesCode = QString();
    changed.sMemo1 = QString();
    changed.sMemo5 = QStringLiteral("пятое");
    bd.UpdateGoodParameters(id, changed);

    const std::optional<GoodParameters> storedLoaded = bd.GetGoodParameters(id);
    ASSERT_TRUE(storedLoaded);
    const GoodParameters& loaded = *storedLoaded;
    EXPECT_EQ(loaded.sName, QStringLiteral("Новое имя"));
    EXPECT_EQ(loaded.sPrice, QStringLiteral("12.5"));
    EXPECT_EQ(loaded.sVesCode, QStringLiteral("0"));
    EXPECT_EQ(loaded.sMemo1, QString());
    EXPECT_EQ(loaded.sMemo5, QStringLiteral("пятое"));

    // Good 1 keeps its name, which shows the update touched only the row of the given id.
    const std::optional<GoodParameters> storedService = bd.GetGoodParameters(QStringLiteral("1"));
    ASSERT_TRUE(storedService);
    const GoodParameters& service = *storedService;
    EXPECT_EQ(service.sName, QStringLiteral("Служебный Товар"));
}

// No good has id 999, so the optional is empty rather than an exception being thrown.
TEST_P(GoodsDataTest, MissingGoodReadsAsNone) {
    EXPECT_FALSE(bd.GetGoodParameters(QStringLiteral("999")));
}

TEST_P(GoodsDataTest, ListIsOrderedByNameAndSelectsTheAskedGood) {
    const QString banana = addGood(QStringLiteral("banana"));
    const QString apple = addGood(QStringLiteral("Apple"));

    StringGrid list;
    // The second argument is the id to select; selectedRow becomes that good's row after sorting,
    // 1 for banana.
    bd.selectGoodsToList(list, banana.toLongLong());
    ASSERT_EQ(list.rowCount(), 3);
    // Latin letters compare without regard to case; Cyrillic sorts after them by its bytes.
    EXPECT_EQ(list.row(0), QStringList({apple, QStringLiteral("Apple"), QStringLiteral("0")}));
    EXPECT_EQ(list.cell(1, 1), QStringLiteral("banana"));
    EXPECT_EQ(list.cell(2, 1), QStringLiteral("Служебный Товар"));
    EXPECT_EQ(list.cell(2, 2), QStringLiteral("1"));
    EXPECT_EQ(list.selectedRow, 1);

    // No good has id 0, so nothing is selected and selectedRow is -1.
    bd.selectGoodsToList(list, 0);
    EXPECT_EQ(list.rowCount(), 3) << "the list is refilled, not appended to";
    EXPECT_EQ(list.selectedRow, -1);
}

// A scanner types a good's code; the code leads to the good, the first by name where two share it.
TEST_P(GoodsDataTest, GoodsAreFoundByTheirCodes) {
    // Pear and quince share code 101; pear comes first by name, so the map holds pear's id.
    const QString pear = addGood(QStringLiteral("pear"), QStringLiteral("101"));
    addGood(QStringLiteral("quince"), QStringLiteral("101"));
    const QString apple = addGood(QStringLiteral("apple"), QStringLiteral("2300042"));
    const QHash<QString, QString> ids = bd.goodIdsByCode();
    EXPECT_EQ(ids.value(QStringLiteral("101")), pear);
    EXPECT_EQ(ids.value(QStringLiteral("2300042")), apple);
    // "10" is a prefix of "101", yet it is not a key.
    EXPECT_FALSE(ids.contains(QStringLiteral("10"))) << "a code is matched whole";
}

TEST_P(GoodsDataTest, PackedGoodCannotBeDeletedUntilItsItemsAreGone) {
    // The fixture helper pack records an item of good 1. While that item exists, DeleteGoods
    // returns 1 and keeps the row.
    const qint64 item = pack(0, QStringLiteral("1"), QStringLiteral("0.5"));
    EXPECT_EQ(bd.DeleteGoods(QStringLiteral("1")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("tblGoodName")), 1);

    // With the item gone, DeleteGoods returns 0 and the table is left empty.
    bd.DeleteEtiketka(QString::number(item));
    EXPECT_EQ(bd.DeleteGoods(QStringLiteral("1")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("tblGoodName")), 0);
}

// Each case spoils one field of a valid good. The insert must throw DbError, and tblGoodName must
// still hold only its one earlier row.
TEST_P(GoodsDataTest, RefusedValuesStoreNothing) {
    struct Case {
        const char* name;
        std::function<void(GoodParameters&)> spoil;
    };
    const Case cases[] = {
        {"barcode kind not a number",
         [](GoodParameters& g) {
             // SQL text in a numeric field must be refused and never run; the tblUsers count at
             // the end checks this.
             g.sEan13 = QStringLiteral("0); DELETE FROM tblUsers; --");
         }},
        {"empty summary barcode kind",
         [](GoodParameters& g) {
             // An empty summary barcode kind is refused, unlike an empty price, which becomes 0.
             g.sEan132.clear();
         }},
        {"numbering kind not a number",
         [](GoodParameters& g) {
             g.sANumType = QStringLiteral("x");
         }},
        {"packing date not a number",
         [](GoodParameters& g) {
             g.sDate = QStringLiteral("15.03.2024");
         }},
        {"text outside Windows-1251",
         [](GoodParameters& g) {
             g.sName = QStringLiteral("茶");
         }},
    };
    for (const Case& c : cases) {
        GoodParameters good = sampleGood();
        c.spoil(good);
        EXPECT_THROW(bd.NewGoodParameters(good), DbError) << c.name;
        EXPECT_EQ(rowCount(QStringLiteral("tblGoodName")), 1) << c.name;
    }

    // The update and delete paths refuse bad input as well: a non-numeric barcode kind, and an id
    // that is not a plain number.
    GoodParameters good = sampleGood();
    good.sEan13 = QStringLiteral("zero");
    EXPECT_THROW(bd.UpdateGoodParameters(QStringLiteral("1"), good), DbError);
    // An id such as "1 OR 1=1" throws instead of matching every row.
    EXPECT_THROW(bd.UpdateGoodParameters(QStringLiteral("1 OR 1=1"), sampleGood()), DbError);
    EXPECT_THROW(bd.DeleteGoods(QStringLiteral("1 OR 1=1")), DbError);
    // After all the refusals, good 1 and the single user row must be unchanged.
    const std::optional<GoodParameters> storedLoaded = bd.GetGoodParameters(QStringLiteral("1"));
    ASSERT_TRUE(storedLoaded);
    const GoodParameters& loaded = *storedLoaded;
    EXPECT_EQ(loaded.sName, QStringLiteral("Служебный Товар"));
    EXPECT_EQ(rowCount(QStringLiteral("tblUsers")), 1);
}

// Two goods of one code get identical barcodes; the card refuses to store a second.
TEST_P(GoodsDataTest, OtherGoodWithTheSameCodeIsFoundButNeverTheGoodItself) {
    // Stores sampleGood under the given name and code and returns the new id as text.
    const auto add = [this](const char* name, const char* code) {
        GoodParameters good = sampleGood();
        good.sName = QString::fromUtf8(name);
        good.sCode = QString::fromUtf8(code);
        return QString::number(bd.NewGoodParameters(good));
    };
    const QString first = add("Сыр", "0042");
    const QString second = add("Сыр копия", "0042");
    const QString other = add("Масло", "42");
    // Two goods with empty codes show that an empty code never counts as a duplicate.
    add("Без кода", "");
    add("Без кода 2", "");
    const struct {
        const char* name;
        QString code;
        QString exceptId;
        QString found; // empty: none
    } cases[] = {
        {"a new good", QStringLiteral("0042"), QString(), first},
        {"the first good itself", QStringLiteral("0042"), first, second},
        {"a code is text: leading zeros count", QStringLiteral("42"), other, QString()},
        {"no code is no duplicate", QString(), QString(), QString()},
        {"a code nobody has", QStringLiteral("0043"), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The method returns a good with the code other than exceptId. With no exception it finds
        // first, and when first is excluded it finds second.
        const std::optional<GoodsData::GoodRef> found = bd.otherGoodWithCode(c.code, c.exceptId);
        EXPECT_EQ(found ? found->id : QString(), c.found);
    }
    // GoodRef also carries the name; leaving out second finds first, named "Сыр".
    EXPECT_EQ(bd.otherGoodWithCode(QStringLiteral("0042"), second)->name, QStringLiteral("Сыр"));
}

INSTANTIATE_FOR_ENGINES(GoodsDataTest);

} // namespace

/*
 * Tests LabelVariables, which answers a label variable by its Latin or Russian name from an item's
 * and a container's print fields. When ifRunEditor or ifRunEditorBox is set, it answers from
 * designer card values instead. The file also tests LabelExpression, which expands bracketed names
 * in template text. VariablesFixture fills both field sets and the designer values and fixes today
 * so that dates are known. The table test checks the variable list for unique names and designer
 * coverage, and checks setPrintValue for writing a field by name.
 */
#include "labels/LabelVariables.h"
#include "QStringPrinter.h"
#include "labels/LabelExpression.h"

#include "data/DisplayText.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Formats a date as the label shows it, with the display locale and its short date format.
QString shortDate(const QDate& date) {
    return DisplayText::displayLocale().toString(date, DisplayText::shortDateFormat());
}

struct VariablesFixture : ::testing::Test {
    ItemPrintFields item;
    ContainerPrintFields box;
    // Built from item and box, which are declared above it so they exist first.
    LabelVariables vars{item, box};
    // A fixed today, so expiry and packing dates can be computed in the expectations.
    const QDate today{2026, 3, 14};

    void SetUp() override {
        item.sPrintName = QStringLiteral("Сыр");
        item.sPrintPrice = QStringLiteral("12.00");
        item.sPrintWeight = QStringLiteral("0.512");
        item.sPrintNumer0 = QStringLiteral("77");
        item.sPrintMemo10 = QStringLiteral("десятое");
        box.sContName = QStringLiteral("Ящик");
        box.sContDateClosed = QStringLiteral("-----");
        vars.today = today;
        vars.operatorLogin = QStringLiteral("oper");
        vars.designer.name = QStringLiteral("Карточка");
        vars.designer.price = QStringLiteral("99.5");
        vars.designer.tara = QStringLiteral("0.25");
        vars.designer.shelfLifeDays = QStringLiteral("5");
        vars.designer.memos = {QStringLiteral("m1")};
    }
};

} // namespace

TEST_F(VariablesFixture, BothNamesThePrintColumnAndBothDesignerColumns) {
    // Unknown names, including ones differing only in case, come back as the name itself. In
    // designer mode, card fields replace print values; for example, the expected gross 1.25 equals
    // the 1.0 net plus the card's 0.25 tara, and Срок годности is today plus 5 days.
    const struct {
        const char* name;
        bool goodDesigner;
        bool boxDesigner;
        QString expected;
    } cases[] = {
        {"gName", false, false, "Сыр"},
        {"Имя", false, false, "Сыр"},
        {"<unknown>", false, false, "<unknown>"},
        {"Нечто", false, false, "Нечто"},
        {"gname", false, false, "gname"}, // names are compared as written
        {"Цена", false, false, "12.00"},
        {"Вес нетто", false, false, "0.512"},
        {"НумераторЭтикеткиГлобальный", false, false, "77"},
        {"gMemo10", false, false, "десятое"},
        {"Контейнер дата закрытия", false, false, "-----"},
        // Good-label designer: card fields and samples; the summary variables keep their print values.
        {"Имя", true, false, "Карточка"},
        {"Стоимость", true, false, "99.5"},
        {"Вес брутто", true, false, "1.25"},
        {"Вес нетто", true, false, "1.0"},
        {"Штрих-код", true, false, ""},
        {"Примечание", true, false, "Примечание"},
        {"Доп.1", true, false, "m1"},
        {"Доп.2", true, false, ""},
        {"Оператор", true, false, "oper"},
        {"gNumber0", true, false, "1234"},
        {"gNumber1", true, false, "26"},
        {"gNumber2", true, false, "8"},
        {"Срок годности", true, false, shortDate(today.addDays(5))},
        {"Дата фасовки", true, false, shortDate(today)},
        {"Контейнер Имя", true, false, "Ящик"},
        // Summary-label designer.
        {"Контейнер Имя", false, true, "Карточка"},
        {"gBoxTara", false, true, "0.25"},
        {"Контейнер к-во штук", false, true, "78"},
        {"gBoxGoodName", false, true, "Имя товара (в режиме работы без контейнеров)"},
        {"gBoxBarCode", false, true, "2500000000157"},
        {"Контейнер дата закрытия", false, true, shortDate(today)},
        {"Имя", false, true, "Сыр"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.goodDesigner ? " good designer" : "") +
                     (c.boxDesigner ? " box designer" : ""));
        // Both flags are set for every case, so no designer mode carries over from one case to the
        // next.
        vars.ifRunEditor = c.goodDesigner;
        vars.ifRunEditorBox = c.boxDesigner;
        EXPECT_EQ(vars.value(QString::fromUtf8(c.name)), c.expected);
    }
}

TEST_F(VariablesFixture, ShelfLifeLeftEmptyMeansToday) {
    // With designer mode on and no shelf life, gExpire is today's date.
    vars.ifRunEditor = true;
    vars.designer.shelfLifeDays.clear();
    EXPECT_EQ(vars.value(QStringLiteral("gExpire")), shortDate(today));
}

// A shelf life read back from the database is a real: "10.0" is ten days, as on the printed label.
TEST_F(VariablesFixture, AShelfLifeStoredAsARealCountsItsWholeDays) {
    // Whole days are counted: 10.0 and 10 both give 10 and spaces are trimmed, while 45310.5 and
    // plain text both fall back to 0 days.
    vars.ifRunEditor = true;
    const struct {
        const char* shelfLife;
        int days;
    } cases[] = {{"10.0", 10}, {"10", 10}, {" 7 ", 7}, {"0.0", 0}, {"45310.5", 0}, {"десять", 0}};
    for (const auto& c : cases) {
        vars.designer.shelfLifeDays = QString::fromUtf8(c.shelfLife);
        EXPECT_EQ(vars.value(QStringLiteral("gExpire")), shortDate(today.addDays(c.days))) << c.shelfLife;
    }
}

// Each Latin and Russian name must be new across the whole table, which is pinned at 39 entries,
// and every name a designer category lists must be among them.
TEST(LabelVariablesTable, EveryListedDesignerNameIsAnsweredAndNamesAreUnique) {
    QSet<QString> names;
    for (const auto& v : LabelVariables::table()) {
        EXPECT_FALSE(names.contains(v.latin)) << v.latin.toStdString();
        EXPECT_FALSE(names.contains(v.russian)) << v.russian.toStdString();
        names << v.latin << v.russian;
    }
    EXPECT_EQ(LabelVariables::table().size(), 39);
    for (const auto& category : LabelVariables::designerCategories())
        for (const QString& name : category.variables)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
    ItemPrintFields item;
    ContainerPrintFields box;
    // setPrintValue writes by name, here Контейнер Номер into the box's sContId, and returns false
    // for a name not in the table.
    EXPECT_TRUE(
        LabelVariables::setPrintValue(item, box, QStringLiteral("Контейнер Номер"), QStringLiteral("5")));
    EXPECT_EQ(box.sContId, QStringLiteral("5"));
    EXPECT_FALSE(LabelVariables::setPrintValue(item, box, QStringLiteral("Нечто"), QStringLiteral("5")));
}

// Brackets hold a name, optionally in angle brackets and spaces, with an optional #n printf format
// or #d date format. Any other content, an empty pair or an unclosed bracket is left as written.
TEST(LabelExpressionTest, NamesFormatsAndExpressionsPrintedAsWritten) {
    const auto lookup = [](const QString& name) -> QString {
        if (name == QStringLiteral("Цена"))
            return QStringLiteral("12.5");
        if (name == QStringLiteral("Дата фасовки"))
            return DisplayText::displayLocale().toString(QDate(2026, 3, 4), DisplayText::shortDateFormat());
        return name;
    };
    // For example, %6.1f pads 12.5 to width six with two leading spaces, and %d prints 12.5 as 12.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Цена: [Цена] руб", "Цена: 12.5 руб"},
        {"[<Цена>]", "12.5"},
        {"[ <Цена> ]", "12.5"},
        {"[<Цена> #n%2.2f]", "12.50"},
        {"[Цена #n%6.1f]", "  12.5"},
        {"[<Цена> #n%d]", "12"},
        {"[<Дата фасовки> #ddd.mm.yyyy]", "04.03.2026"},
        {"[Нечто]", "Нечто"},
        {"[<Цена> * 2]", "[<Цена> * 2]"},
        {"[FormatFloat('0.00', <Цена>)]", "[FormatFloat('0.00', <Цена>)]"},
        {"[<Цена> #zz]", "[<Цена> #zz]"},
        {"[]", "[]"},
        {"a [Цена", "a [Цена"},
        {"[Цена][Цена]", "12.512.5"},
        {"строка 1\r\n[Цена]", "строка 1\r\n12.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LabelExpression::expand(QString::fromUtf8(c.text), lookup), QString::fromUtf8(c.expected));
    }
    // A value that is no number keeps its text under a number format.
    EXPECT_EQ(LabelExpression::format(QStringLiteral("-----"), QStringLiteral("n%2.2f")),
              QStringLiteral("-----"));
    // A comma decimal is read as a number: 3,5 becomes 3.50.
    EXPECT_EQ(LabelExpression::format(QStringLiteral("3,5"), QStringLiteral("n%2.2f")),
              QStringLiteral("3.50"));
}

/*
 * Answers template variable requests from one static table. Each row pairs a Latin and a Russian
 * name with its label table, the print field it reads and writes, and the source of its designer
 * value. table() is built from that array in the same order, so an index found by name in table()
 * also indexes entries; printValue, designerValue and setPrintValue depend on this. value()
 * chooses print or designer value per row from that row's table flag.
 */
#include "LabelVariables.h"

#include "data/DisplayText.h"
#include "data/NumberText.h"
#include "data/ShelfLife.h"

namespace {

// Where a variable's designer value comes from.
enum class Designer {
    Sample, // the fixed text in `sample`
    Name,
    Code,
    Description,
    Price,
    Tara,
    Today,
    Expire, // today + the card's shelf life in days
    TaraPlusOne,
    Memo, // the card's "Доп. n", n in `memo`
    Login,
};

// A variable's row: good-label rows set itemField and summary rows set containerField, never both.
// sample is read only for Designer::Sample, and memo, 1-based, only for Designer::Memo.
struct Entry {
    const char* latin;
    const char* russian;
    LabelVariables::Table table;
    QString ItemPrintFields::*itemField;
    QString ContainerPrintFields::*containerField;
    Designer designer;
    const char* sample = "";
    int memo = 0;
};

using T = LabelVariables::Table;
using I = ItemPrintFields;
using C = ContainerPrintFields;

// Order matters: value() and setPrintValue stop at the first row whose name matches.
const Entry entries[] = {
    {"gName", "Имя", T::GoodLabel, &I::sPrintName, nullptr, Designer::Name},
    {"gCode", "Код", T::GoodLabel, &I::sPrintCode, nullptr, Designer::Code},
    {"gDescription", "Описание", T::GoodLabel, &I::sPrintDesc, nullptr, Designer::Description},
    {"gPrice", "Цена", T::GoodLabel, &I::sPrintPrice, nullptr, Designer::Price},
    {"gTara", "Вес тары", T::GoodLabel, &I::sPrintTara, nullptr, Designer::Tara},
    {"gDate", "Дата фасовки", T::GoodLabel, &I::sPrintDate, nullptr, Designer::Today},
    {"gExpire", "Срок годности", T::GoodLabel, &I::sPrintExpire, nullptr, Designer::Expire},
    {"gBarCode", "Штрих-код", T::GoodLabel, &I::sPrintBarCode, nullptr, Designer::Sample},
    {"gNote", "Примечание", T::GoodLabel, &I::sPrintNote, nullptr, Designer::Sample, "Примечание"},
    {"gCost", "Стоимость", T::GoodLabel, &I::sPrintCost, nullptr, Designer::Price},
    {"gGross", "Вес брутто", T::GoodLabel, &I::sPrintGross, nullptr, Designer::TaraPlusOne},
    {"gMemo1", "Доп.1", T::GoodLabel, &I::sPrintMemo1, nullptr, Designer::Memo, "", 1},
    {"gMemo2", "Доп.2", T::GoodLabel, &I::sPrintMemo2, nullptr, Designer::Memo, "", 2},
    {"gMemo3", "Доп.3", T::GoodLabel, &I::sPrintMemo3, nullptr, Designer::Memo, "", 3},
    {"gMemo4", "Доп.4", T::GoodLabel, &I::sPrintMemo4, nullptr, Designer::Memo, "", 4},
    {"gMemo5", "Доп.5", T::GoodLabel, &I::sPrintMemo5, nullptr, Designer::Memo, "", 5},
    {"gMemo6", "Доп.6", T::GoodLabel, &I::sPrintMemo6, nullptr, Designer::Memo, "", 6},
    {"gMemo7", "Доп.7", T::GoodLabel, &I::sPrintMemo7, nullptr, Designer::Memo, "", 7},
    {"gMemo8", "Доп.8", T::GoodLabel, &I::sPrintMemo8, nullptr, Designer::Memo, "", 8},
    {"gMemo9", "Доп.9", T::GoodLabel, &I::sPrintMemo9, nullptr, Designer::Memo, "", 9},
    {"gMemo10", "Доп.10", T::GoodLabel, &I::sPrintMemo10, nullptr, Designer::Memo, "", 10},
    {"gVes", "Вес нетто", T::GoodLabel, &I::sPrintWeight, nullptr, Designer::Sample, "1.0"},
    {"gOperator", "Оператор", T::GoodLabel, &I::sPrintOperatorName, nullptr, Designer::Login},
    {"gNumber0", "НумераторЭтикеткиГлобальный", T::GoodLabel, &I::sPrintNumer0, nullptr, Designer::Sample,
     "1234"},
    {"gNumber1", "НумераторЭтикеткиВКонтейнере", T::GoodLabel, &I::sPrintNumer1, nullptr, Designer::Sample,
     "26"},
    {"gNumber2", "НумераторТовараВКонтейнере", T::GoodLabel, &I::sPrintNumer2, nullptr, Designer::Sample,
     "8"},

    {"gBoxName", "Контейнер Имя", T::SummaryLabel, nullptr, &C::sContName, Designer::Name},
    {"gBoxDesc", "Контейнер Описание", T::SummaryLabel, nullptr, &C::sContDesc, Designer::Description},
    {"gBoxCount", "Контейнер к-во штук", T::SummaryLabel, nullptr, &C::sContCounts, Designer::Sample, "78"},
    {"gBoxNetto", "Контейнер вес нетто", T::SummaryLabel, nullptr, &C::sContVesNetto, Designer::Sample,
     "23.806"},
    {"gBoxTara", "Контейнер вес тары", T::SummaryLabel, nullptr, &C::sContVesTara, Designer::Tara},
    {"gBoxGross", "Контейнер вес брутто", T::SummaryLabel, nullptr, &C::sContVesGross, Designer::Sample,
     "30.806"},
    {"gBoxDate", "Контейнер дата создания", T::SummaryLabel, nullptr, &C::sContDateCreate, Designer::Today},
    {"gBoxDateClose", "Контейнер дата закрытия", T::SummaryLabel, nullptr, &C::sContDateClosed,
     Designer::Today},
    {"gBoxCost", "Контейнер стоимость", T::SummaryLabel, nullptr, &C::sContCost, Designer::Sample, "432.23"},
    {"gBoxOperator", "Контейнер Оператор", T::SummaryLabel, nullptr, &C::sContOperator, Designer::Login},
    {"gBoxGoodName", "Контейнер Товар", T::SummaryLabel, nullptr, &C::sContGoodName, Designer::Sample,
     "Имя товара (в режиме работы без контейнеров)"},
    {"gBoxId", "Контейнер Номер", T::SummaryLabel, nullptr, &C::sContId, Designer::Sample, "12345"},
    {"gBoxBarCode", "Контейнер Штрих-код", T::SummaryLabel, nullptr, &C::sContBarCode, Designer::Sample,
     "2500000000157"},
};

} // namespace

const QList<LabelVariables::Variable>& LabelVariables::table() {
    // Built on the first call from entries, row for row.
    static const QList<Variable> variables = [] {
        QList<Variable> out;
        for (const Entry& e : entries)
            out.append({QString::fromUtf8(e.latin), QString::fromUtf8(e.russian), e.table});
        return out;
    }();
    return variables;
}

const QList<LabelVariables::Category>& LabelVariables::designerCategories() {
    // The designer lists only these names, leaving out the three numerators and the container's
    // good name, number and barcode, which value() still answers. Each listed name resolves
    // because it equals a row's Russian name.
    static const QList<Category> categories = {
        {QStringLiteral(" Этикетка товара (Quorvel) RU"),
         {QStringLiteral("Имя"),           QStringLiteral("Код"),        QStringLiteral("Описание"),
          QStringLiteral("Цена"),          QStringLiteral("Стоимость"),  QStringLiteral("Вес нетто"),
          QStringLiteral("Вес тары"),      QStringLiteral("Вес брутто"), QStringLiteral("Дата фасовки"),
          QStringLiteral("Срок годности"), QStringLiteral("Штрих-код"),  QStringLiteral("Примечание"),
          QStringLiteral("Оператор"),      QStringLiteral("Доп.1"),      QStringLiteral("Доп.2"),
          QStringLiteral("Доп.3"),         QStringLiteral("Доп.4"),      QStringLiteral("Доп.5"),
          QStringLiteral("Доп.6"),         QStringLiteral("Доп.7"),      QStringLiteral("Доп.8"),
          QStringLiteral("Доп.9"),         QStringLiteral("Доп.10")}},
        {QStringLiteral(" Итоговая этикетка (Quorvel) RU"),
         {QStringLiteral("Контейнер Имя"), QStringLiteral("Контейнер Описание"),
          QStringLiteral("Контейнер к-во штук"), QStringLiteral("Контейнер вес нетто"),
          QStringLiteral("Контейнер вес тары"), QStringLiteral("Контейнер вес брутто"),
          QStringLiteral("Контейнер дата создания"), QStringLiteral("Контейнер дата закрытия"),
          QStringLiteral("Контейнер стоимость"), QStringLiteral("Контейнер Оператор")}},
    };
    return categories;
}

QString LabelVariables::value(const QString& name) const {
    const QList<Variable>& variables = table();
    for (int i = 0; i < variables.size(); ++i) {
        const Variable& v = variables[i];
        // Names compare exactly, case included, against both spellings, so gName and Имя reach the
        // same row.
        if (name != v.latin && name != v.russian)
            continue;
        // A good-label row follows ifRunEditor and a summary row follows ifRunEditorBox. With only
        // the box designer open, gName still returns the item field while gBoxName shows the card.
        const bool designing = v.table == Table::GoodLabel ? ifRunEditor : ifRunEditorBox;
        return designing ? designerValue(i) : printValue(i);
    }
    // A request for a name that is no variable gets that name back.
    return name;
}

bool LabelVariables::setPrintValue(ItemPrintFields& item, ContainerPrintFields& container,
                                   const QString& name, const QString& value) {
    const QList<Variable>& variables = table();
    // The same first-match search as value(); i indexes entries directly because table() mirrors
    // it.
    for (int i = 0; i < variables.size(); ++i) {
        if (name != variables[i].latin && name != variables[i].russian)
            continue;
        // The row's own pointer picks the struct: gBoxId writes container.sContId and gCode writes
        // item.sPrintCode.
        const Entry& e = entries[i];
        (e.itemField ? item.*e.itemField : container.*e.containerField) = value;
        return true;
    }
    return false;
}

QString LabelVariables::printValue(int index) const {
    const Entry& e = entries[index];
    // Reads through the references given to the constructor, so it sees changes made to those
    // structs after construction.
    return e.itemField ? item.*e.itemField : container.*e.containerField;
}

QString LabelVariables::designerValue(int index) const {
    const Entry& e = entries[index];
    // Today and Expire both use the display locale's short date format.
    const auto shortDate = [](const QDate& date) {
        return DisplayText::displayLocale().toString(date, DisplayText::shortDateFormat());
    };
    switch (e.designer) {
    case Designer::Sample:
        return QString::fromUtf8(e.sample);
    case Designer::Name:
        return designer.name;
    case Designer::Code:
        return designer.code;
    case Designer::Description:
        return designer.description;
    case Designer::Price:
        return designer.price;
    case Designer::Tara:
        return designer.tara;
    case Designer::Today:
        return shortDate(today);
    case Designer::Expire: {
        // A shelf life that is no whole number of days counts as none; "10.0" is ten days.
        const std::optional<qint64> days = ShelfLife::wholeDays(designer.shelfLifeDays);
        // When there is no whole number of days, the expiry shown is today itself.
        return shortDate(days ? today.addDays(*days) : today);
    }
    case Designer::TaraPlusOne: {
        bool ok = false;
        // A decimal comma is accepted: tara "0,25" is read as 0.25 and shown as 1.25, and a tara
        // that cannot be read counts as 0, giving 1.
        const double tara = QString(designer.tara).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return NumberText::generalForm((ok ? tara : 0) + 1);
    }
    case Designer::Memo:
        // memo is 1-based; QList::value gives an empty string when the card has fewer memos than
        // n.
        return designer.memos.value(e.memo - 1);
    case Designer::Login:
        return operatorLogin;
    }
    // Reached only for a Designer value outside the cases above.
    return {};
}

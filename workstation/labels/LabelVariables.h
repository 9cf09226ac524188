#pragma once

#include "LabelDesignerSource.h"
#include "data/PrintFields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The label variables: every name a template may ask for, in Latin and in Russian, and the value it
// gets. While a template is printed the values come from the print fields of the last item label and
// the last summary label; while the designer is open for a good's label (ifRunEditor) or a container
// type's summary label (ifRunEditorBox), that table's variables show the card's values or fixed samples.
class LabelVariables {
public:
    // Which designer flag switches a variable to its designer value.
    enum class Table { GoodLabel, SummaryLabel };

    struct Variable {
        QString latin;
        QString russian;
        Table table;
    };

    // The variables in table order (the first match decides).
    static const QList<Variable>& table();

    // The categories the designer lists with the variables under each (category names begin with a
    // space). Only the listed names appear; the others are still answered.
    struct Category {
        QString name;
        QStringList variables;
    };
    static const QList<Category>& designerCategories();

    LabelVariables(const ItemPrintFields& item, const ContainerPrintFields& container)
        : item(item)
        , container(container) {}

    // Designer state: the flags of the packing context and the card the designer was opened from.
    bool ifRunEditor = false;
    bool ifRunEditorBox = false;
    LabelDesignerSource designer;
    QString operatorLogin; // GlobalUserLogin, for the designer's "Оператор"
    QDate today = QDate::currentDate();

    // Sets the print field behind a variable (Latin or Russian name), as a reprint would have read it;
    // false for a name that is no label variable.
    static bool setPrintValue(ItemPrintFields& item, ContainerPrintFields& container, const QString& name,
                              const QString& value);

    // The value request: both names of each variable compared in table order; no match gives the name
    // itself.
    QString value(const QString& name) const;

private:
    QString printValue(int index) const;
    QString designerValue(int index) const;

    const ItemPrintFields& item;
    const ContainerPrintFields& container;
};

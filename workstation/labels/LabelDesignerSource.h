#pragma once

#include <QString>
#include <QStringList>

// Who opened the label designer and the values of that dialog's fields, which the designer shows in
// place of the print values while it is open.
struct LabelDesignerSource {
    enum class Kind {
        Plain,        // from the main menu: the fixed samples
        GoodLabel,    // from the goods card
        SummaryLabel, // from the container type editor
    };
    Kind kind = Kind::Plain;
    QString name;
    QString code;
    QString description;
    QString price;
    QString tara;
    QString shelfLifeDays;
    QStringList memos; // the goods card's "Доп. 1".."Доп.10", in order; missing ones read empty
};

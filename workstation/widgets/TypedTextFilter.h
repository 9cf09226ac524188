#pragma once

#include <QStringList>
#include <QValidator>

class QLineEdit;

// The key filters of the catalogue dialogs. A filter acts on whatever enters the field, typed, pasted
// or dropped alike: only the newly inserted part of an edit is filtered, and a stored text loaded with
// load() stays as it is. A typed key that is not accepted is dropped. A pasted text in a number field
// is mapped as typing would map it, but only when no character of it would be dropped: "1e3 кг" made
// "13" would be another number, so such a text stays as pasted and the save refuses it by name.
class TypedTextFilter : public QValidator {
    Q_OBJECT

public:
    enum class Kind {
        Decimal,       // price and tare: "," "/" "?" "б" "Б" "ю" "Ю" become "."; then "." and digits
        Digits,        // shelf life, scale code
        GoodsTemplate, // digits, "*", A C P S W
        BoxTemplate,   // digits, "*", A S W
    };

    // Installs itself as the field's validator.
    TypedTextFilter(QLineEdit* field, Kind kind);

    // Texts taken whole however they arrive: the entries of the field's drop-down list ("COPY").
    void setWholeTexts(const QStringList& texts) { wholeTexts = texts; }

    State validate(QString& input, int& pos) const override;

    // What the filter keeps of the characters given, in their order.
    static QString filtered(Kind kind, const QString& typed);
    // Puts a stored text into a field unfiltered (a template loaded from the database may hold any
    // character).
    static void load(QLineEdit* field, const QString& text);

private:
    Kind kind;
    QStringList wholeTexts;
    QString previous; // the field's text before the edit being validated
    bool loading = false;
};

#pragma once

#include "packing/PackedItemValues.h"

#include <QString>

#include <initializer_list>

class QLineEdit;

// The number fields of a catalogue card, checked when the card is saved by the rule and with the texts
// of the packing page's own fields: a card never stores a text that every later press would fail on.
namespace NumberFields {

struct Field {
    QLineEdit* edit;
    QString name; // as the refusal names the field
    double limit;
    PackedItemValues::NumberForm form =
        PackedItemValues::NumberForm::Unsigned; // a catalogue has no negatives
};

// True when every field is empty (stored as 0) or a number within its limit; otherwise the first
// refusal is shown and that field gets the focus with its text selected.
bool accepted(std::initializer_list<Field> fields);

} // namespace NumberFields

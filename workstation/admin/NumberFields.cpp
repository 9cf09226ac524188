/*
 * Validates a card's number fields in order and stops at the first refusal.
 */
#include "NumberFields.h"

#include "widgets/Messages.h"

#include <QLineEdit>

namespace NumberFields {

bool accepted(std::initializer_list<Field> fields) {
    for (const Field& field : fields) {
        const QString text = field.edit->text();
        // An empty field is accepted without a check.
        if (text.isEmpty())
            continue;
        const PackedItemValues::CheckedValue checked =
            PackedItemValues::checkTyped(text, field.name, field.limit, field.form);
        // A value present means the text passed the check for its limit and form.
        if (checked.value)
            continue;
        Messages::current().error(checked.refusal);
        field.edit->setFocus();
        field.edit->selectAll();
        return false;
    }
    return true;
}

} // namespace NumberFields

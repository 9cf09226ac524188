#include "TemplateField.h"

#include "shell/Messages.h"

#include <QComboBox>
#include <QLineEdit>

namespace TemplateField {

void setUp(QComboBox* field, TypedTextFilter::Kind kind) {
    field->setEditable(true);
    field->setInsertPolicy(QComboBox::NoInsert);
    // Completion would fill a template in after the first typed digits.
    field->setCompleter(nullptr);
    auto* filter = new TypedTextFilter(field->lineEdit(), kind);
    QStringList entries;
    for (int i = 0; i < field->count(); ++i)
        entries << field->itemText(i);
    filter->setWholeTexts(entries);
}

void applyKind(QComboBox* field, int typeIndex) {
    // A shorter limit cuts the text already in the field.
    field->lineEdit()->setMaxLength(typeIndex == 0 ? 12 : 50);
}

void refuse(QComboBox* field) {
    QPalette colours = field->lineEdit()->palette();
    colours.setColor(QPalette::Base, QColor(0xFA, 0xB4, 0xB4));
    field->lineEdit()->setPalette(colours);
    Messages::current().error(QStringLiteral("Штрих код должен содержать 12 символов!"));
    field->setFocus();
}

} // namespace TemplateField

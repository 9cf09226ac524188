#include "TemplateField.h"

#include "widgets/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>

namespace TemplateField {

void setUp(QComboBox* field, TypedTextFilter::Kind kind) {
    field->setEditable(true);
    field->setInsertPolicy(QComboBox::NoInsert);
    keepTwelveInSight(field);
    // Completion would fill a template in after the first typed digits.
    field->setCompleter(nullptr);
    auto* filter = new TypedTextFilter(field->lineEdit(), kind);
    QStringList entries;
    for (int i = 0; i < field->count(); ++i)
        entries << field->itemText(i);
    filter->setWholeTexts(entries);
}

void keepTwelveInSight(QComboBox* field) {
    // A whole EAN-13 template stays in sight however the dialog is laid out.
    QStyleOptionComboBox option;
    option.initFrom(field);
    option.editable = true;
    const QSize twelve(field->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('W'))),
                       field->fontMetrics().height());
    field->setMinimumWidth(
        field->style()->sizeFromContents(QStyle::CT_ComboBox, &option, twelve, field).width());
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

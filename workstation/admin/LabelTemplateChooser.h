#pragma once

class QLineEdit;
class QWidget;

// The "..." button beside a label template field: an open dialog in the "Formats" folder for .fr3
// files; the chosen file goes into the field as LabelTemplateField stores it. Cancelling changes nothing.
void chooseLabelTemplate(QWidget* parent, QLineEdit* field);

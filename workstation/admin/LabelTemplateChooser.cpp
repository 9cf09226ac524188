/*
 * Opens a file dialog in the formats folder and writes the chosen template into the field in
 * stored form.
 */
#include "LabelTemplateChooser.h"

#include "LabelTemplateField.h"
#include "station/AppPaths.h"
#include "widgets/FileDialogs.h"

#include <QLineEdit>

void chooseLabelTemplate(QWidget* parent, QLineEdit* field) {
    const QString formats = AppPaths::formatsDir();
    const QString chosen =
        FileDialogs::current().openFileNameIn(parent, formats, QStringLiteral("Файлы этикеток (*.fr3)"));
    // An empty result, from a cancelled dialog, leaves the field's text untouched.
    if (!chosen.isEmpty())
        field->setText(LabelTemplateField::forChosenFile(chosen, formats));
}

#pragma once

#include <QString>

// The label template field of the goods card and the container type editor: a bare file name stands for
// a file in the "Formats" folder, anything else is a path used as it is.
namespace LabelTemplateField {

// What the field stores for a file chosen in the open dialog: the bare name when the file lies directly
// in formatsDir (the folder compared without regard to letter case, as the stored names of the Windows
// workstations were), otherwise the full path.
QString forChosenFile(const QString& chosenPath, const QString& formatsDir);

} // namespace LabelTemplateField

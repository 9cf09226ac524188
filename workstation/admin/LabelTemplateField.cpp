#include "LabelTemplateField.h"

#include <QDir>
#include <QFileInfo>

namespace LabelTemplateField {

// Maps a chosen template file to the text stored in the field. Example: "/x/Formats/a.fr3" with
// formatsDir "/x/formats" gives "a.fr3".
QString forChosenFile(const QString& chosenPath, const QString& formatsDir) {
    const QFileInfo chosen(chosenPath);
    // Both sides are cleaned and made absolute, so trailing separators or ".." parts do not spoil
    // the comparison.
    const QString folder = QDir::cleanPath(chosen.absolutePath());
    const QString formats = QDir::cleanPath(QFileInfo(formatsDir).absoluteFilePath());
    if (folder.compare(formats, Qt::CaseInsensitive) == 0)
        return chosen.fileName();
    return QDir::toNativeSeparators(chosen.absoluteFilePath());
}

} // namespace LabelTemplateField

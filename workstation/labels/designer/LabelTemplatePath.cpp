/*
 * Maps a card's label field to a template path: empty gives the blank, a path stays, a name joins
 * formatsDir.
 */
#include "LabelTemplatePath.h"

QString LabelTemplatePath::forDesigner(const QString& field, const QString& formatsDir) {
    if (field.isEmpty())
        return formatsDir + QStringLiteral("/clear.fr3");
    if (field.contains(QLatin1Char('\\')) || field.contains(QLatin1Char('/')))
        return field;
    return formatsDir + QLatin1Char('/') + field;
}

#pragma once

#include <QString>

// Which file a card's label field names. A bare file name lies in the folder "Formats"; a text with a
// folder separator ("\" as stored by older cards, or "/") is a path used as it stands.
namespace LabelTemplatePath {
// The template the designer opens: an empty field starts from "clear.fr3" in "Formats".
QString forDesigner(const QString& field, const QString& formatsDir);
} // namespace LabelTemplatePath

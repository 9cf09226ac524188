#pragma once

#include <QString>

// Which file a stored label template reference names, the one rule for printing and for the designer.
// A bare file name lies in the folder "Formats" and is found there without regard to letter case. A
// Windows path ("C:\...\good-format-60x40.fr3", as databases from Windows workstations hold) means the
// file of its last part in "Formats" when that is there, else the path itself with "/" for "\". Any
// other path is used as it stands.
namespace LabelTemplatePath {

QString resolve(const QString& stored, const QString& formatsDir);

// The template the designer opens for a card's label field: an empty field starts from "clear.fr3".
QString forDesigner(const QString& field, const QString& formatsDir);

} // namespace LabelTemplatePath

#pragma once

#include <QString>

#include <functional>

// The bracket expressions of memo and barcode texts. A plain name ("[Имя]", "[<Вес нетто>]") is
// replaced by its value; a name with a format ("[<Цена> #n%2.2f]", "[<Дата фасовки> #ddd.mm.yyyy]") by
// its formatted value; any other bracket content (arithmetic, functions, an unclosed "[") is printed as
// written, brackets included.
namespace LabelExpression {

using Lookup = std::function<QString(const QString& name)>;

QString expand(const QString& text, const Lookup& value);

// A value with a format: "n%W.Pf" (also %d, %g, %e, %n, %m) for numbers, "d..." with a date pattern
// (dd, mm, yyyy...) for dates. A value that is no number or date, or a format we do not read, stays
// as it is. Numbers keep "." as decimal separator like every number the labels show.
QString format(const QString& value, const QString& format);

} // namespace LabelExpression

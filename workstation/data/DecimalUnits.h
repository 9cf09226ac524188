#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace DecimalUnits {

// A decimal text as an operator types it or a table column reads back ("1.5", "1,5", ".5", "5.",
// "-0.25", "1.0e-05") in whole units of 10^-places: digits with at most one "." or ",", a leading "-"
// and an exponent. Nothing when the text is no such number, when it holds a digit finer than the unit
// (a value that would have to be rounded is refused, not changed) or when it does not fit 64 bits.
std::optional<qint64> parse(const QString& text, int places);

} // namespace DecimalUnits

#pragma once

#include <QString>

#include <optional>

// A good's shelf life as fDateExpire holds it: a real number of days, so a typed 10 reads back as "10.0".
// A whole number is days counted from the packing date; a number with a fraction (less than a millionth
// of a day does not count) is a full expiry date, as databases written elsewhere may hold.
namespace ShelfLife {

// The whole days of a shelf life; none when the text is empty, no number, or a date with a fraction.
std::optional<qint64> wholeDays(const QString& stored);

// The text the goods card shows: whole days as a whole number ("7" for "7.0"); anything else as stored.
QString shown(const QString& stored);

} // namespace ShelfLife

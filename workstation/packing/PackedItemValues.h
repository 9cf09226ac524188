#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The values of one packed item that the packing page works out before storing it.
namespace PackedItemValues {

// A weight, price or tare typed by the operator: digits with at most one ".", and a leading "-" that
// only a pasted text can bring. Anything else (a lone ".", two ".", letters) is no number.
std::optional<double> typedNumber(const QString& text);

// The whole-day serial of a date, the form packing dates are stored in.
qint64 daySerial(const QDate& date);

// The expiry stored with an item packed on packingDay: "0" when the good has no shelf life; packingDay
// plus the days of a whole-number shelf life; a shelf life stored with a fraction is a full date and
// is copied unchanged.
QString expiryText(const QString& sExpire, qint64 packingDay);

// The codes keyed into the scale's price field that are commands rather than goods.
enum ScaleCommand {
    ScaleCommandNone = 9000,
    ScaleCommandCloseContainer = 9111,
    ScaleCommandReprint = 9333,
    ScaleCommandDeleteLast = 9444,
    ScaleCommandCleared = 9999,
};
bool isScaleCommand(int code);

} // namespace PackedItemValues

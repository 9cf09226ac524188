#pragma once

#include "data/Weight.h"

#include <QDate>
#include <QString>

#include <optional>

// The values of one packed item that the packing page works out before storing it.
namespace PackedItemValues {

// A weight, price or tare typed by the operator: digits with at most one ".", and a leading "-" that
// only a pasted text can bring. Anything else (a lone ".", two ".", letters) is no number.
std::optional<double> typedNumber(const QString& text);

// The largest weight or tare in kilograms and the largest price an operator may give an item. Beyond
// them no packing table weighs, and below them a cost in kopecks (weight × price × 100) stays under
// 2^53, where a double still holds every whole number exactly.
constexpr double MaxWeight = 99999.999;
constexpr double MaxPrice = 99999999.99;

// A typed value checked: its number, or the refusal to show ("Неверное число в поле «…»", with the
// limit named when the number lies above it). An unsigned number has no "-"; a whole number (a code, a
// count of days) is digits only.
template <class Value> struct Checked {
    std::optional<Value> value;
    QString refusal;
};
using CheckedValue = Checked<double>;
enum class NumberForm { Decimal, Unsigned, Whole };
CheckedValue checkTyped(const QString& text, const QString& fieldName, double limit,
                        NumberForm form = NumberForm::Decimal);
// A typed weight or tare, checked as above against MaxWeight and kept to the milligram: a finer digit
// is refused, since no scale shows it and storing it rounded would store what nobody typed.
Checked<Weight> checkTypedWeight(const QString& text, const QString& fieldName);

// What an item's barcode template cannot carry: a net weight in grams (W), a price (P) or a cost (S)
// in kopecks with more digits than its places, which would leave only the last digits in the code.
// Empty when everything fits.
QString barcodeRefusal(const QString& shablon, double price, double vesForSave);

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

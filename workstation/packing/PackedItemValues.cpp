/*
 * Checks and derives the stored values of a packed item. Operator text is parsed into bounded
 * numbers or refusal texts. Weight, price and cost are tested against the digit runs of a barcode
 * template. Dates and shelf lives become day serials. The functions share no state; each returns a
 * value, or a refusal for the caller to show.
 */
#include "PackedItemValues.h"

#include "data/BarCodeTemplate.h"
#include "data/DateSerial.h"
#include "data/NumberText.h"
#include "data/ShelfLife.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace PackedItemValues {

std::optional<double> typedNumber(const QString& text) {
    // Accepts "12", "12.", "12.5" and ".5", each with an optional "-". The anchors refuse partial
    // matches such as "1.2.3".
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

namespace {

QString wrongNumber(const QString& fieldName) {
    return QStringLiteral("Неверное число в поле «%1»").arg(fieldName);
}

} // namespace

CheckedValue checkTyped(const QString& text, const QString& fieldName, double limit, NumberForm form) {
    const QString wrong = wrongNumber(fieldName);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const std::optional<double> value = typedNumber(text);
    // Unsigned refuses any leading "-", even "-0". Whole refuses "5." although it parses as 5.
    if (!value || (form == NumberForm::Unsigned && text.startsWith(u'-')) ||
        (form == NumberForm::Whole && !digits.match(text).hasMatch()))
        return {std::nullopt, wrong};
    // Only the upper limit is tested, so a negative Decimal value passes.
    if (*value > limit)
        return {std::nullopt,
                wrong + QStringLiteral(": допустимо не более ") + NumberText::generalForm(limit)};
    return {value, QString()};
}

Checked<Weight> checkTypedWeight(const QString& text, const QString& fieldName) {
    const CheckedValue checked = checkTyped(text, fieldName, MaxWeight);
    if (!checked.value)
        return {std::nullopt, checked.refusal};
    // Text that passed the limit but that fromKilogramText still refuses is reported as finer than
    // the milligram.
    if (const std::optional<Weight> weight = Weight::fromKilogramText(text))
        return {weight, QString()};
    return {std::nullopt, wrongNumber(fieldName) + QStringLiteral(": вес указывается не точнее 0.000001")};
}

namespace {

// The refusal for a value that its run of placeholders cannot carry. The run holds the value in small
// units (grams, kopecks: perUnit of them to the unit shown); the text names the value and the limit in
// the units the operator knows.
QString placeRefusal(const QString& shablon, QChar letter, double value, double perUnit, const QString& what,
                     const QString& unit) {
    // A template with no run of this letter gives 0 digits and so nothing to refuse.
    const int digits = BarCodeTemplate::placeholderDigits(shablon, letter);
    // 18 digits hold any value the typed limits allow.
    if (digits == 0 || digits >= 18)
        return QString();
    // Builds the largest value the run holds, 10^digits − 1; four places give 9999.
    qint64 largest = 1;
    for (int i = 0; i < digits; ++i)
        largest *= 10;
    --largest;
    const qint64 small = BarCodeTemplate::roundHalfEven(value * perUnit);
    // With three W places and 1.5 kg, small is 1500 against 999, so the refusal names 1.5 kg and
    // 0.999 kg.
    if (small <= largest)
        return QString();
    return QStringLiteral("%1 %2%3 не помещается в штрих-код «%4»: допустимо не более %5%3")
        .arg(what, NumberText::generalForm(double(small) / perUnit), unit, shablon,
             NumberText::generalForm(double(largest) / perUnit));
}

} // namespace

QString barcodeRefusal(const QString& shablon, double price, double vesForSave) {
    const QString kg = QStringLiteral(" кг");
    // Checks stop at the first refusal, weight before price before cost, so one problem is shown
    // at a time.
    QString refusal = placeRefusal(shablon, u'W', vesForSave, 1000, QStringLiteral("Вес"), kg);
    if (refusal.isEmpty())
        refusal = placeRefusal(shablon, u'P', price, 100, QStringLiteral("Цена"), QString());
    if (refusal.isEmpty())
        refusal =
            placeRefusal(shablon, u'S', price * vesForSave, 100, QStringLiteral("Стоимость"), QString());
    return refusal;
}

qint64 daySerial(const QDate& date) {
    // The midnight serial is floored so only its whole-day part is stored.
    return qint64(std::floor(DateSerial::fromDateTime(QDateTime(date, QTime(0, 0)))));
}

QString expiryText(const QString& sExpire, qint64 packingDay) {
    // A whole-number shelf life is added to the packing day: day 45000 with "10" gives "45010".
    if (const std::optional<qint64> days = ShelfLife::wholeDays(sExpire))
        return NumberText::generalForm(double(packingDay + *days));
    bool isNumber = false;
    // Otherwise text that reads as a C-locale number is kept verbatim; anything else, an empty
    // text included, becomes "0".
    QLocale::c().toDouble(sExpire.trimmed(), &isNumber);
    return isNumber ? sExpire : QStringLiteral("0");
}

bool isScaleCommand(int code) {
    // True for ten codes, five of which have names in ScaleCommand.
    switch (code) {
    case 9000:
    case 9111:
    case 9222:
    case 9333:
    case 9444:
    case 9555:
    case 9666:
    case 9777:
    case 9888:
    case 9999:
        return true;
    default:
        return false;
    }
}

} // namespace PackedItemValues

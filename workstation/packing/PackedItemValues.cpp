#include "PackedItemValues.h"

#include "data/DateSerial.h"
#include "data/NumberText.h"
#include "data/ShelfLife.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace PackedItemValues {

std::optional<double> typedNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

qint64 daySerial(const QDate& date) {
    return qint64(std::floor(DateSerial::fromDateTime(QDateTime(date, QTime(0, 0)))));
}

QString expiryText(const QString& sExpire, qint64 packingDay) {
    if (const std::optional<qint64> days = ShelfLife::wholeDays(sExpire))
        return NumberText::generalForm(double(packingDay + *days));
    bool isNumber = false;
    QLocale::c().toDouble(sExpire.trimmed(), &isNumber);
    return isNumber ? sExpire : QStringLiteral("0");
}

bool isScaleCommand(int code) {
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

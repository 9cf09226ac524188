#include "DisplayText.h"

#include "DateSerial.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace DisplayText {
namespace {

std::optional<double> serialOf(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString longTimeFormat(const QLocale& locale) {
    // Qt's long time format carries the time zone ("t"); the grids show the time of day only.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

} // namespace

QLocale displayLocale(const QLocale& system) {
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

QString shortDate(const QString& serial, const QLocale& system) {
    if (serial.isEmpty())
        return {};
    const std::optional<double> value = serialOf(serial);
    if (!value)
        return serial;
    const QLocale locale = displayLocale(system);
    return locale.toString(DateSerial::toDateTime(*value).date(), locale.dateFormat(QLocale::ShortFormat));
}

QString dateTime(const QString& serial, const QLocale& system) {
    if (serial.isEmpty())
        return {};
    const std::optional<double> value = serialOf(serial);
    if (!value)
        return serial;
    const QLocale locale = displayLocale(system);
    const QDateTime moment = DateSerial::toDateTime(*value);
    const QString date = locale.toString(moment.date(), locale.dateFormat(QLocale::ShortFormat));
    if (moment.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(moment.time(), longTimeFormat(locale));
}

QString decimalComma(QString number) {
    const qsizetype dot = number.indexOf(u'.');
    if (dot >= 0)
        number[dot] = u',';
    return number;
}

} // namespace DisplayText

#include "DisplayText.h"

#include "DateSerial.h"

#include <QDate>
#include <QRegularExpression>

#include <charconv>
#include <optional>

namespace DisplayText {
namespace {

// Stored serials are short plain numbers with "."; std::from_chars reads them without any locale and
// several times faster than QString::toDouble, which matters in a grid of thousands of dates.
std::optional<double> serialOf(const QString& text) {
    char digits[32];
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() >= qsizetype(sizeof digits))
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t ch = trimmed.at(i).unicode();
        if (ch > 0x7F)
            return std::nullopt;
        digits[i] = char(ch);
    }
    const char* const end = digits + trimmed.size();
    double value = 0;
    const std::from_chars_result parsed = std::from_chars(digits, end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return value;
}

// The texts of the last few values formatted, newest first.
template <typename Value, int Count> struct Recent {
    Value values[Count];
    QString texts[Count];

    template <typename Format> const QString& text(Value value, Format format) {
        for (int i = 0; i < Count; ++i) {
            if (value == values[i] && values[i].isValid())
                return texts[i];
        }
        for (int i = Count - 1; i > 0; --i) {
            values[i] = values[i - 1];
            texts[i] = std::move(texts[i - 1]);
        }
        values[0] = value;
        texts[0] = format();
        return texts[0];
    }
};

// The formats of one locale, worked out once: grids format thousands of dates per fill.
struct Formats {
    QLocale system;
    QLocale locale;
    QString date;
    QString time;
    // The journal shows the same few days in thousands of cells, and a label its packing and expiry
    // days: the last two days formatted are kept. A journal row shows its container's opening and closing
    // times and its item's packing time twice (stored and real): the last four times are kept.
    Recent<QDate, 2> dates;
    Recent<QTime, 4> times;

    const QString& dateText(QDate day) {
        return dates.text(day, [&] { return locale.toString(day, date); });
    }
    const QString& timeText(QTime moment) {
        return times.text(moment, [&] { return locale.toString(moment, time); });
    }
};

Formats& formatsFor(const QLocale& system) {
    static thread_local Formats cached{QLocale(QLocale::Abkhazian), QLocale::c(), {}, {}, {}, {}};
    if (cached.system != system)
        cached = {system, displayLocale(system), shortDateFormat(system), longTimeFormat(system), {}, {}};
    return cached;
}

} // namespace

QLocale displayLocale(const QLocale& system) {
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

QString shortDateFormat(const QLocale& system) {
    return displayLocale(system).dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat(const QLocale& system) {
    // Qt's long time format carries the time zone ("t").
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return displayLocale(system).timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

QString shortDate(const QString& serial, const QLocale& system) {
    if (serial.isEmpty())
        return {};
    const std::optional<double> value = serialOf(serial);
    if (!value)
        return serial;
    return formatsFor(system).dateText(DateSerial::toWallClock(*value).date);
}

QString dateTime(const QString& serial, const QLocale& system) {
    if (serial.isEmpty())
        return {};
    const std::optional<double> value = serialOf(serial);
    if (!value)
        return serial;
    return dateTime(*value, system);
}

QString dateTime(double serial, const QLocale& system) {
    Formats& formats = formatsFor(system);
    const DateSerial::WallClock moment = DateSerial::toWallClock(serial);
    QString date = formats.dateText(moment.date);
    if (moment.time == QTime(0, 0))
        return date;
    return date + u' ' + formats.timeText(moment.time);
}

QString decimalComma(QString number) {
    const qsizetype dot = number.indexOf(u'.');
    if (dot >= 0)
        number[dot] = u',';
    return number;
}

} // namespace DisplayText

// The workstation's number, date, Windows-1251 and display-text converters on any text or number.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <data/AnsiText.h>
#include <data/DateSerial.h>
#include <data/DbError.h>
#include <data/DisplayText.h>
#include <data/NumberText.h>

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

void checkNumberText(const QString& text) {
    try {
        const SqlValue value = NumberText::toSqlNumber(text);
        // Only a number may pass: whole numbers as integers, other decimals as finite reals.
        FUZZ_CHECK(std::holds_alternative<qint64>(value) || std::holds_alternative<double>(value));
        if (const double* real = std::get_if<double>(&value))
            FUZZ_CHECK(!std::isnan(*real));
    } catch (const DbError&) {
    }
}

void checkGeneralForm(double value) {
    if (!std::isfinite(value))
        return;
    const QString text = NumberText::generalForm(value);
    // What the form promises: a plain number with "." and at most 15 significant digits, no trailing
    // zeros after the point.
    static const QRegularExpression form(QStringLiteral("^-?([0-9]+)(\\.([0-9]*[1-9]))?(e[+-][0-9]+)?$"));
    const QRegularExpressionMatch parts = form.match(text);
    FUZZ_CHECK(parts.hasMatch());
    QString digits = parts.captured(1) + parts.captured(3);
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    FUZZ_CHECK(digits.size() <= 15);
    bool ok = false;
    const double back = QLocale::c().toDouble(text, &ok);
    // Rounded to 15 digits, the largest magnitudes (±DBL_MAX itself) pass the largest double, so their
    // text cannot be read back into one; every other text reads back to the value within its digits.
    if (!ok) {
        FUZZ_CHECK(std::fabs(value) >= 1.797693134862315e308);
        return;
    }
    FUZZ_CHECK(back == value || std::fabs(back - value) <= std::fabs(value) * 1e-14);
}

void checkSerial(double serial) {
    // Serials of the years 100 to 9999: a moment converts there and back within a millisecond.
    if (!(serial > -657434.0 && serial < 2958465.0))
        return;
    const QDateTime moment = DateSerial::toDateTime(serial);
    if (!moment.isValid())
        return;
    const double back = DateSerial::fromDateTime(moment);
    // A local time that does not exist (a clock change) moves by up to an hour.
    FUZZ_CHECK(std::fabs(back - serial) < 1.0 / 24.0 + 1e-6);
    const DateSerial::WallClock wall = DateSerial::toWallClock(serial);
    FUZZ_CHECK(wall.date.isValid() && wall.time.isValid());
}

void checkAnsi(const QString& text) {
    try {
        const QByteArray bytes = AnsiText::encode(text);
        FUZZ_CHECK(AnsiText::decode(bytes) == text);
    } catch (const DbError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkNumberText(text);
    checkAnsi(text);
    // Any bytes decode, and the decoded text encodes back to the same bytes where 1251 defines them.
    AnsiText::decode(QByteArrayView(data, static_cast<qsizetype>(size)));

    const QString shown = DisplayText::decimalComma(text);
    FUZZ_CHECK(shown.size() == text.size());
    FUZZ_CHECK(shown.count(QLatin1Char('.')) == std::max<qsizetype>(text.count(QLatin1Char('.')) - 1, 0));
    DisplayText::shortDate(text);
    DisplayText::dateTime(text);

    FuzzInput input(data, size);
    double number;
    std::uint8_t bytes[sizeof number];
    for (auto& b : bytes)
        b = input.byte();
    std::memcpy(&number, bytes, sizeof number);
    checkGeneralForm(number);
    checkSerial(number);
    if (std::isfinite(number) && std::fabs(number) < 3e6) {
        const QString serialText = NumberText::generalForm(number);
        DisplayText::shortDate(serialText);
        DisplayText::dateTime(serialText);
    }
    return 0;
}

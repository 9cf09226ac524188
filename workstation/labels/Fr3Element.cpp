/*
 * Gives Fr3Element typed access to its attribute list and children, and converts between TColor
 * integers and QColor. Reads parse attribute text leniently and fall back to the caller's default
 * on anything unreadable. Writes format values in the file's own forms and go through
 * setAttribute, so an existing attribute keeps its position and a new one is appended at the end.
 * Lookups are linear by name and the first match wins.
 */
#include "Fr3Element.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Delphi system colours (negative TColor values) that label files use in practice.
QColor systemColor(qint64 value, const QColor& fallback) {
    // Only the low byte picks the system colour, so any value reaching here whose low byte is 5,
    // 8, 18 or 15 maps to a fixed colour; every other value gives the fallback.
    switch (value & 0xFF) {
    case 5: // clWindow
        return Qt::white;
    case 8:  // clWindowText
    case 18: // clBtnText
        return Qt::black;
    case 15: // clBtnFace
        return QColor(240, 240, 240);
    default:
        return fallback;
    }
}

} // namespace

bool Fr3Element::hasAttribute(const QString& name) const {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const Attribute& a) { return a.first == name; });
}

// With duplicate names the first one wins, the same one setAttribute changes.
QString Fr3Element::attribute(const QString& name, const QString& fallback) const {
    for (const Attribute& a : attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

void Fr3Element::setAttribute(const QString& name, const QString& value) {
    for (Attribute& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

void Fr3Element::removeAttribute(const QString& name) {
    // Removes every attribute of that name, not only the first.
    attributes.removeIf([&](const Attribute& a) { return a.first == name; });
}

double Fr3Element::number(const QString& name, double fallback) const {
    QString text = attribute(name).trimmed();
    if (text.isEmpty())
        return fallback;
    // A comma becomes a point, so "12,5" reads as 12.5 under the C locale; text with both
    // separators, such as "1,234.5", fails to parse and gives the fallback.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // NaN and infinities are refused and give the fallback.
    return ok && std::isfinite(value) ? value : fallback;
}

int Fr3Element::integer(const QString& name, int fallback) const {
    // The fallback passes through number() as a double, so an unreadable attribute returns it
    // unchanged; a magnitude of 2e9 or more, beyond what int holds, also gives the fallback.
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double value = number(name, fallback);
    return std::abs(value) < 2e9 ? int(std::lround(value)) : fallback;
}

bool Fr3Element::flag(const QString& name, bool fallback) const {
    const QString text = attribute(name).trimmed();
    // Anything else, including a missing or empty attribute, gives the fallback.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
        text == QLatin1String("-1"))
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return fallback;
}

QColor Fr3Element::color(const QString& name, const QColor& fallback) const {
    bool ok = false;
    // Hex or fractional text fails toLongLong and gives the fallback.
    const qint64 value = attribute(name).trimmed().toLongLong(&ok);
    return ok ? Fr3Color::fromTColor(value, fallback) : fallback;
}

void Fr3Element::setNumber(const QString& name, double value) {
    // Five decimals hold a 96-dpi pixel position far below a printer dot, and keep the text short.
    const double rounded = std::round(value * 1e5) / 1e5;
    setAttribute(name, QLocale::c().toString(rounded == 0 ? 0.0 : rounded, 'g', 15));
}

void Fr3Element::setFlag(const QString& name, bool value) {
    setAttribute(name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void Fr3Element::setColor(const QString& name, const QColor& value) {
    setAttribute(name, QString::number(Fr3Color::toTColor(value)));
}

Fr3Element* Fr3Element::child(const QString& childTag) {
    for (Fr3Element& c : children)
        if (c.tag == childTag)
            return &c;
    return nullptr;
}

const Fr3Element* Fr3Element::child(const QString& childTag) const {
    // The const overload reuses the non-const search, which only reads.
    return const_cast<Fr3Element*>(this)->child(childTag);
}

QColor Fr3Color::fromTColor(qint64 value, const QColor& fallback) {
    // clNone is tested before the range test, since it lies above 0xFFFFFF.
    if (value == None)
        return fallback;
    if (value < 0 || value > 0xFFFFFF)
        return systemColor(value, fallback);
    // TColor keeps red in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 Fr3Color::toTColor(const QColor& color) {
    // Fully transparent colours also write clNone; any other alpha is dropped.
    if (!color.isValid() || color.alpha() == 0)
        return None;
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

/*
 * Expands the bracketed names in label texts and formats their values. expand scans for each "["
 * and the first "]" after it, and lets plainName decide whether the content is a bare name. Only
 * then does it call the lookup, and, when a "#" spec follows that knownFormat accepts, it passes
 * the value through format. format sends "n" specs to formatNumber and "d" specs through
 * qtDatePattern; anything else comes back as it was.
 */
#include "LabelExpression.h"

#include "data/DisplayText.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Characters that make bracket content an expression rather than a variable name.
bool isExpressionChar(QChar c) {
    // "<" and ">" are in this set too, so they pass only as the outer pair that plainName strips.
    static const QString operators = QStringLiteral("[]<>()'\"+*/=,;:&|^{}");
    return operators.contains(c);
}

// The name inside the brackets, without the optional "<...>", or empty when it is no plain name.
QString plainName(QString text) {
    text = text.trimmed();
    // "< Вес нетто >" gives "Вес нетто"; "<>" and "< >" end up empty and are refused.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty())
        return {};
    for (const QChar c : text)
        if (isExpressionChar(c))
            return {};
    return text;
}

bool knownFormat(const QString& format) {
    // Accepts for example "n%8.2f" or "n%-6d"; any "d" followed by at least one more character
    // counts as a date format, whatever that character is.
    static const QRegularExpression number(QStringLiteral("^n%-?\\d*(\\.\\d+)?[fdgenm]$"));
    return number.match(format).hasMatch() || (format.startsWith(QLatin1Char('d')) && format.size() > 1);
}

QString formatNumber(double value, const QString& spec) {
    static const QRegularExpression parts(QStringLiteral("^n%(-?)(\\d*)(?:\\.(\\d+))?([fdgenm])$"));
    const auto m = parts.match(spec);
    const bool leftAlign = !m.captured(1).isEmpty();
    const int width = m.captured(2).toInt();
    const bool hasPrecision = !m.captured(3).isEmpty();
    const int precision = m.captured(3).toInt();
    // Reached only after knownFormat has accepted the spec, so the match and its kind letter are
    // present.
    const QChar kind = m.captured(4).at(0);
    const QLocale c = QLocale::c();
    QString text;
    switch (kind.unicode()) {
    case 'd':
        text = c.toString(qint64(std::nearbyint(value))); // half to even, as the report engine rounds
        break;
    case 'g':
        text = c.toString(value, 'g', hasPrecision ? precision : 15);
        break;
    case 'e':
        text = c.toString(value, 'e', hasPrecision ? precision : 6);
        break;
    default: // f, n, m: fixed decimals
        text = c.toString(value, 'f', hasPrecision ? precision : 2);
        break;
    }
    // 3.14159 with "n%8.2f" gives "    3.14"; 2.5 with "n%-4d" rounds to 2 and gives "2   "; a
    // width of 0 pads nothing.
    return leftAlign ? text.leftJustified(width) : text.rightJustified(width);
}

// Delphi date patterns: "m" is the month, "n" the minute.
QString qtDatePattern(const QString& delphi) {
    QString out;
    // "hh:nn dd.mm" becomes "hh:mm dd.MM"; every other character is copied unchanged.
    for (const QChar ch : delphi) {
        if (ch == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (ch == QLatin1Char('n'))
            out += QLatin1Char('m');
        else
            out += ch;
    }
    return out;
}

} // namespace

QString LabelExpression::format(const QString& value, const QString& spec) {
    if (spec.startsWith(QLatin1Char('n'))) {
        bool ok = false;
        const double number =
            QLocale::c().toDouble(QString(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        return ok && std::isfinite(number) && knownFormat(spec) ? formatNumber(number, spec) : value;
    }
    if (spec.startsWith(QLatin1Char('d')) && spec.size() > 1) {
        const QLocale locale = DisplayText::displayLocale();
        // The value must be written in the display locale's short date format; the spec
        // "ddd.mm.yyyy" becomes the pattern "dd.MM.yyyy".
        const QDate date = locale.toDate(value.trimmed(), DisplayText::shortDateFormat());
        return date.isValid() ? locale.toString(date, qtDatePattern(spec.mid(1))) : value;
    }
    return value;
}

QString LabelExpression::expand(const QString& text, const Lookup& value) {
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, open - pos);
        // The content runs to the first "]" that closes this bracket; a nested "[" makes it an expression.
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            // An unclosed "[" ends the scan: the rest of the text goes out as written.
            out += QStringView(text).mid(open);
            break;
        }
        const QString content = text.mid(open + 1, close - open - 1);
        // Only the first "#" splits the name from the format. A "#" with nothing after it leaves
        // an empty spec that knownFormat refuses, so "[x#]" stays as written.
        const qsizetype hash = content.indexOf(QLatin1Char('#'));
        const QString name = plainName(hash < 0 ? content : content.left(hash));
        const QString spec = hash < 0 ? QString() : content.mid(hash + 1).trimmed();
        if (name.isEmpty() || (hash >= 0 && !knownFormat(spec)))
            out += QStringView(text).mid(open, close - open + 1);
        else
            out += spec.isEmpty() ? value(name) : format(value(name), spec);
        pos = close + 1;
    }
    return out;
}

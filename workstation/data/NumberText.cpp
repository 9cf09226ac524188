#include "NumberText.h"

#include "DateSerial.h"
#include "DbError.h"

#include <QLocale>
#include <QRegularExpression>

namespace NumberText {

QString generalForm(double value) {
    // QString::number ignores the C locale, which a running Qt application sets from the environment.
    return QString::number(value, 'g', 15);
}

SqlValue toSqlNumber(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (integer.match(t).hasMatch()) {
        bool ok = false;
        const qint64 value = t.toLongLong(&ok);
        if (ok)
            return value;
        // Beyond 64 bits the engine reads the literal as a real; so do we.
    }
    if (decimal.match(t).hasMatch()) {
        bool ok = false;
        const double value = QLocale::c().toDouble(t, &ok);
        if (ok)
            return value;
    }
    throw DbError(QStringLiteral("Значение \"%1\" не является числом.").arg(text));
}

SqlValue toSqlSerial(const QDateTime& moment) {
    return toSqlNumber(generalForm(DateSerial::fromDateTime(moment)));
}

} // namespace NumberText

/*
 * Converts between whole kopecks and rouble text: parsing goes through two-place decimal units,
 * printing through the general floating form.
 */
#include "Money.h"

#include "DecimalUnits.h"
#include "NumberText.h"

std::optional<Money> Money::fromRoubleText(const QString& text) {
    if (const std::optional<qint64> kopecks = DecimalUnits::parse(text, 2))
        return Money(*kopecks);
    return std::nullopt;
}

QString Money::roubleText() const {
    return NumberText::generalForm(roubles());
}

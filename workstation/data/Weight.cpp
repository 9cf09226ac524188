#include "Weight.h"

#include "DecimalUnits.h"
#include "NumberText.h"

std::optional<Weight> Weight::fromKilogramText(const QString& text) {
    if (const std::optional<qint64> milligrams = DecimalUnits::parse(text, 6))
        return Weight(*milligrams);
    return std::nullopt;
}

QString Weight::kilogramText() const {
    // A division of two exact integers gives the double nearest the decimal, the one the text itself
    // would parse to, so the general form writes back the digits that were read.
    return NumberText::generalForm(kilograms());
}

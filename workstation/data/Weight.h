#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// A weight in whole milligrams. The scale reads whole grams; a typed weight or a good's tare is kept to
// the milligram, six decimals of a kilogram, so every weight the program stores and prints comes back
// from this type to the same text it came in as.
class Weight {
public:
    constexpr Weight() = default;
    static constexpr Weight fromGrams(qint64 grams) { return Weight(grams * 1000); }
    static constexpr Weight fromMilligrams(qint64 milligrams) { return Weight(milligrams); }
    // Kilograms as typed or stored ("1.234", "0,5", "-2"). Nothing for an empty or garbled text and for
    // a weight finer than a milligram, which no scale gives and which would otherwise change unseen.
    static std::optional<Weight> fromKilogramText(const QString& text);

    constexpr qint64 milligrams() const { return mg; }
    double kilograms() const { return double(mg) / 1e6; }
    // Kilograms as the tables store them and the operator reads them: "1.234", "0.1", "25", "-0.5".
    QString kilogramText() const;

    constexpr Weight operator+(Weight other) const { return Weight(mg + other.mg); }
    constexpr Weight operator-(Weight other) const { return Weight(mg - other.mg); }
    constexpr auto operator<=>(const Weight&) const = default;

private:
    constexpr explicit Weight(qint64 milligrams)
        : mg(milligrams) {}

    qint64 mg = 0;
};

#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// An amount of money in whole kopecks.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromKopecks(qint64 kopecks) { return Money(kopecks); }
    // Roubles as typed or stored ("12.5", "12,50", "3"). Nothing for an empty or garbled text and for
    // a fraction of a kopeck, which would otherwise be rounded unseen.
    static std::optional<Money> fromRoubleText(const QString& text);

    constexpr qint64 kopecks() const { return units; }
    double roubles() const { return double(units) / 100; }
    // Roubles as the tables store them and the operator reads them: "12.5", "25", "0.01".
    QString roubleText() const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 kopecks)
        : units(kopecks) {}

    qint64 units = 0;
};

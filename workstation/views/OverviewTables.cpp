/*
 * Turns the engine's Figures, cells that each carry a good, an operator, a step and their sums,
 * into the texts and numbers the page and the CSV show. ranked sums the cells per good or per
 * operator and sorts them; topGoods, operators, steps and csvGrid all build on it, so bars, stacks
 * and CSV sections share one order. csvGrid writes totals, steps without a stack limit and both
 * ranked lists into one StringGrid, section after section. weightText and moneyText give every
 * figure a decimal comma.
 */
#include "OverviewTables.h"

#include "data/DisplayText.h"
#include "data/NumberText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using OverviewData::Figures;

// A name the catalogue no longer has (a deleted good or operator) still gets a line of its own.
QString nameOf(const QHash<qint64, QString>& names, qint64 id, const QString& kind) {
    // value gives an empty string for an id the hash lacks, so a missing good 42 becomes "товар
    // №42"; a name stored empty gets the same text.
    const QString name = names.value(id);
    return name.isEmpty() ? QStringLiteral("%1 №%2").arg(kind).arg(id) : name;
}

// Sums per key, the largest net weight first (ties in the order of the name, so the order is stable).
std::vector<std::pair<qint64, OverviewTables::Ranked>> ranked(const Figures& figures, bool byGood) {
    QHash<qint64, OverviewTables::Ranked> sums;
    for (const OverviewData::Cell& cell : figures.cells) {
        const qint64 key = byGood ? cell.goodId : cell.operatorId;
        // operator[] creates a zeroed entry on a key's first cell, so each key's sums start at
        // zero.
        OverviewTables::Ranked& sum = sums[key];
        sum.items += cell.items;
        sum.net += cell.net;
        sum.cost += cell.cost;
    }
    std::vector<std::pair<qint64, OverviewTables::Ranked>> list;
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        // The name is written into the hash entry before the entry is copied into the list, so the
        // copy carries it.
        it->name = byGood ? nameOf(figures.goodNames, it.key(), QStringLiteral("товар"))
                          : nameOf(figures.operatorNames, it.key(), QStringLiteral("оператор"));
        list.emplace_back(it.key(), *it);
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        // Larger net weight first; equal weights fall back to the name's order.
        if (a.second.net != b.second.net)
            return a.second.net > b.second.net;
        return a.second.name < b.second.name;
    });
    return list;
}

// Drops the ids once the order is fixed; only steps needs them, to map cells to stacks.
std::vector<OverviewTables::Ranked> withoutKeys(std::vector<std::pair<qint64, OverviewTables::Ranked>> list) {
    std::vector<OverviewTables::Ranked> plain;
    plain.reserve(list.size());
    for (auto& entry : list)
        plain.push_back(std::move(entry.second));
    return plain;
}

QString stepLabel(const Figures& figures, int step) {
    if (figures.step == OverviewData::Step::Hour)
        return QStringLiteral("%1").arg(step, 2, 10, QLatin1Char('0'));
    return figures.firstDay.addDays(step).toString(QStringLiteral("dd.MM"));
}

QStringList rankedRow(const OverviewTables::Ranked& entry) {
    return {entry.name, QString::number(entry.items), OverviewTables::weightText(entry.net),
            OverviewTables::moneyText(entry.cost)};
}

} // namespace

namespace OverviewTables {

Totals totals(const Figures& figures) {
    Totals sum;
    for (const OverviewData::Cell& cell : figures.cells) {
        sum.items += cell.items;
        sum.net += cell.net;
        sum.gross += cell.gross;
        sum.cost += cell.cost;
    }
    sum.containersOpened = figures.containersOpened;
    sum.containersClosed = figures.containersClosed;
    return sum;
}

std::vector<Ranked> topGoods(const Figures& figures, int limit) {
    std::vector<Ranked> list = withoutKeys(ranked(figures, true));
    // A limit above the number of goods keeps them all.
    if (int(list.size()) > limit)
        list.resize(std::size_t(limit));
    return list;
}

std::vector<Ranked> operators(const Figures& figures) {
    return withoutKeys(ranked(figures, false));
}

Steps steps(const Figures& figures, StackBy stackBy, int stackLimit) {
    const bool byGood = stackBy == StackBy::Good;
    const auto order = ranked(figures, byGood);
    // The largest keys keep a stack of their own; with one more key than room, it needs no "прочие".
    const bool summedRest = int(order.size()) > stackLimit;
    const int ownStacks = summedRest ? stackLimit - 1 : int(order.size());
    QHash<qint64, int> stackOf;
    Steps result;
    for (int i = 0; i < ownStacks; ++i) {
        stackOf.insert(order[std::size_t(i)].first, i);
        result.stacks << order[std::size_t(i)].second.name;
    }
    if (summedRest)
        result.stacks << QStringLiteral("прочие");
    for (int step = 0; step < figures.stepCount; ++step)
        result.labels << stepLabel(figures, step);
    result.net.assign(std::size_t(result.stacks.size()),
                      std::vector<double>(std::size_t(figures.stepCount), 0));
    result.items.assign(std::size_t(figures.stepCount), 0);
    for (const OverviewData::Cell& cell : figures.cells) {
        // A key with no stack of its own falls into the last stack, which is "прочие" whenever
        // some keys were left out; otherwise every key is in stackOf and the default is not used.
        const int stack =
            stackOf.value(byGood ? cell.goodId : cell.operatorId, int(result.stacks.size()) - 1);
        // cell.step must lie in 0..stepCount-1, the size of every row built above.
        result.net[std::size_t(stack)][std::size_t(cell.step)] += cell.net;
        result.items[std::size_t(cell.step)] += cell.items;
    }
    return result;
}

QString weightText(double kilograms) {
    // Rounding to three decimals keeps the gram: 1.23456 kg becomes 1.235 before generalForm
    // writes it.
    return DisplayText::decimalComma(NumberText::generalForm(std::round(kilograms * 1000) / 1000));
}

QString moneyText(double roubles) {
    // Always two decimals, so 12.5 becomes "12,50".
    return DisplayText::decimalComma(QString::number(roubles, 'f', 2));
}

StringGrid csvGrid(const Figures& figures, StackBy stackBy, const QString& periodText) {
    const Totals sum = totals(figures);
    // With no stack limit every key gets a column of its own and no "прочие" column appears.
    const Steps chart = steps(figures, stackBy, std::numeric_limits<int>::max());
    // The widest section: the totals' seven columns, or the step chart's stacks between step and items.
    StringGrid grid(std::max(7, int(chart.stacks.size()) + 2));
    grid.appendRow({QStringLiteral("Сводка"), periodText});
    grid.appendRow({});
    grid.appendRow({QStringLiteral("Итоги")});
    grid.appendRow({QStringLiteral("Штук"), QStringLiteral("Вес нетто"), QStringLiteral("Вес брутто"),
                    QStringLiteral("Сумма"), QStringLiteral("Открыто контейнеров"),
                    QStringLiteral("Закрыто контейнеров"), QStringLiteral("Средний вес штуки")});
    grid.appendRow({QString::number(sum.items), weightText(sum.net), weightText(sum.gross),
                    moneyText(sum.cost), QString::number(sum.containersOpened),
                    QString::number(sum.containersClosed), weightText(sum.averageItem())});
    grid.appendRow({});

    grid.appendRow({figures.step == OverviewData::Step::Hour ? QStringLiteral("Вес нетто по часам")
                                                             : QStringLiteral("Вес нетто по дням")});
    QStringList header = {figures.step == OverviewData::Step::Hour ? QStringLiteral("Час")
                                                                   : QStringLiteral("День")};
    header << chart.stacks << QStringLiteral("Штук");
    grid.appendRow(header);
    for (int step = 0; step < chart.labels.size(); ++step) {
        // Each row: the step's label, one weight per stack in the header's order, then the step's
        // items.
        QStringList row = {chart.labels.at(step)};
        for (const std::vector<double>& stack : chart.net)
            row << weightText(stack[std::size_t(step)]);
        row << QString::number(chart.items[std::size_t(step)]);
        grid.appendRow(row);
    }
    grid.appendRow({});

    const QStringList rankedHeader = {QStringLiteral("Штук"), QStringLiteral("Вес нетто"),
                                      QStringLiteral("Сумма")};
    grid.appendRow({QStringLiteral("Товары")});
    grid.appendRow(QStringList{QStringLiteral("Товар")} << rankedHeader);
    // All goods here, not only the top ones topGoods gives the page.
    for (const Ranked& good : withoutKeys(ranked(figures, true)))
        grid.appendRow(rankedRow(good));
    grid.appendRow({});
    grid.appendRow({QStringLiteral("Операторы")});
    grid.appendRow(QStringList{QStringLiteral("Оператор")} << rankedHeader);
    for (const Ranked& person : operators(figures))
        grid.appendRow(rankedRow(person));

    // The minute section is written only when the figures carry per-minute counts.
    if (!figures.itemsPerMinute.empty()) {
        grid.appendRow({});
        grid.appendRow({QStringLiteral("Штук в минуту")});
        grid.appendRow({QStringLiteral("Минута"), QStringLiteral("Штук")});
        for (std::size_t minute = 0; minute < figures.itemsPerMinute.size(); ++minute)
            grid.appendRow({QStringLiteral("%1:%2")
                                .arg(minute / 60, 2, 10, QLatin1Char('0'))
                                .arg(minute % 60, 2, 10, QLatin1Char('0')),
                            QString::number(figures.itemsPerMinute[minute])});
    }
    return grid;
}

} // namespace OverviewTables

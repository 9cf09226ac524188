/*
 * Fills a QChart from the overview's tables. Each show function first empties the chart of its
 * series and axes and sets its title, locale and margins. It then builds new series, adds them to
 * the chart, adds its axes and attaches each series to the axes it is measured on. The chart takes
 * the series and axes handed to it. Value axes come from two helpers: valueAxis rounds a weight
 * range up to nice numbers, and countAxis keeps its ticks on whole counts.
 */
#include "OverviewCharts.h"

#include "data/DisplayText.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

void clear(QChart& chart, const QString& title) {
    // removeAllSeries deletes the old series, but removeAxis hands each axis back to the caller,
    // so the loop deletes the axes itself; without that, every redraw would leave the old axes
    // allocated.
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.setTitle(title);
    // Axis numbers then follow the display locale's separators rather than the plain dot that the
    // "%.1f" label formats would give.
    chart.setLocalizeNumbers(true);
    chart.setLocale(DisplayText::displayLocale());
    chart.setMargins(QMargins(2, 2, 2, 2));
}

// An axis from 0 that ends at a round number above the largest value, so an empty chart still has one.
QValueAxis* valueAxis(double largest, const QString& title, const char* labelFormat) {
    auto* axis = new QValueAxis;
    // A largest value of 0, as for an empty period, still gives the range 0..1, so the axis has a
    // length; applyNiceNumbers then moves the end to a round value and may change the tick count.
    axis->setRange(0, std::max(largest, 1.0));
    axis->applyNiceNumbers();
    axis->setTitleText(title);
    axis->setLabelFormat(QString::fromLatin1(labelFormat));
    return axis;
}

// A count axis ticks whole numbers only: at most five steps of a whole size up to the largest count.
QValueAxis* countAxis(qint64 largest, const QString& title) {
    // Example: largest 13 gives 5 steps of (13+4)/5 = 3, range 0..15 with ticks 0, 3, …, 15;
    // largest 3 gives 3 steps of 1, range 0..3; largest 0 gives 1 step of 1, range 0..1.
    const qint64 steps = std::clamp<qint64>(largest, 1, 5);
    const qint64 stepSize = (std::max<qint64>(largest, 1) + steps - 1) / steps;
    auto* axis = new QValueAxis;
    axis->setRange(0, double(steps * stepSize));
    axis->setTickCount(int(steps) + 1);
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

} // namespace

namespace OverviewCharts {

// Each stack becomes one QBarSet with a value for every step; stepTotals adds the sets step by
// step, so the kg axis reaches the tallest whole column, not just the largest single stack.
void showSteps(QChart& chart, const OverviewTables::Steps& steps, OverviewData::Step step) {
    clear(chart, step == OverviewData::Step::Hour ? QStringLiteral("Вес нетто и штук по часам")
                                                  : QStringLiteral("Вес нетто и штук по дням"));
    auto* bars = new QStackedBarSeries;
    // Sized by the labels, so every steps.net[s] must hold at least one value per label;
    // OverviewTables::steps builds both from stepCount.
    std::vector<double> stepTotals(std::size_t(steps.labels.size()), 0);
    for (int s = 0; s < steps.stacks.size(); ++s) {
        auto* set = new QBarSet(steps.stacks.at(s));
        for (std::size_t i = 0; i < stepTotals.size(); ++i) {
            const double net = steps.net[std::size_t(s)][i];
            set->append(net);
            stepTotals[i] += net;
        }
        bars->append(set);
    }
    auto* items = new QLineSeries;
    items->setName(QStringLiteral("штук"));
    qint64 mostItems = 0;
    for (std::size_t i = 0; i < steps.items.size(); ++i) {
        // A point's x is its step index, which puts it over the bar category of the same index
        // once both series share the category axis.
        items->append(double(i), double(steps.items[i]));
        mostItems = std::max(mostItems, steps.items[i]);
    }
    chart.addSeries(bars);
    chart.addSeries(items);
    auto* categories = new QBarCategoryAxis;
    categories->append(steps.labels);
    chart.addAxis(categories, Qt::AlignBottom);
    // No steps gives 0, and valueAxis turns that into the range 0..1.
    QValueAxis* kilograms =
        valueAxis(stepTotals.empty() ? 0 : *std::max_element(stepTotals.begin(), stepTotals.end()),
                  QStringLiteral("кг"), "%.1f");
    chart.addAxis(kilograms, Qt::AlignLeft);
    QValueAxis* count = countAxis(mostItems, QStringLiteral("штук"));
    chart.addAxis(count, Qt::AlignRight);
    // Both series share the bottom categories; the bars are measured in kg on the left, the items
    // line in counts on the right.
    bars->attachAxis(categories);
    bars->attachAxis(kilograms);
    items->attachAxis(categories);
    items->attachAxis(count);
}

void showRanked(QChart& chart, const std::vector<OverviewTables::Ranked>& entries, const QString& title) {
    clear(chart, title);
    auto* set = new QBarSet(QStringLiteral("вес нетто, кг"));
    QStringList names;
    double largest = 0;
    // The horizontal bars are drawn from the bottom up: the largest goes last to stand at the top.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // Appending in reverse puts the first entry's bar at the top, since the horizontal series
        // draws from the bottom up.
        set->append(entry->net);
        names << entry->name;
        largest = std::max(largest, entry->net);
    }
    auto* bars = new QHorizontalBarSeries;
    bars->append(set);
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase);
    bars->setLabelsFormat(QStringLiteral("@value"));
    chart.addSeries(bars);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    chart.addAxis(categories, Qt::AlignLeft);
    QValueAxis* kilograms = valueAxis(largest, QStringLiteral("кг"), "%.1f");
    chart.addAxis(kilograms, Qt::AlignBottom);
    bars->attachAxis(categories);
    bars->attachAxis(kilograms);
    // One set only, so the legend would only repeat the set's name.
    chart.legend()->hide();
}

void showMinutes(QChart& chart, const std::vector<qint64>& itemsPerMinute, const QDate& day) {
    clear(chart, QStringLiteral("Штук в минуту, %1").arg(day.toString(DisplayText::shortDateFormat())));
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("штук в минуту"));
    qint64 most = 0;
    for (std::size_t minute = 0; minute < itemsPerMinute.size(); ++minute) {
        // A point's x is in hours: minute 90 becomes 1.5, so 1440 minutes span the 0..24 axis,
        // whose 9 ticks fall every 3 hours.
        line->append(double(minute) / 60, double(itemsPerMinute[minute]));
        most = std::max(most, itemsPerMinute[minute]);
    }
    chart.addSeries(line);
    auto* hours = new QValueAxis;
    hours->setRange(0, 24);
    hours->setTickCount(9);
    hours->setLabelFormat(QStringLiteral("%.0f"));
    hours->setTitleText(QStringLiteral("час"));
    chart.addAxis(hours, Qt::AlignBottom);
    QValueAxis* count = countAxis(most, QStringLiteral("штук"));
    chart.addAxis(count, Qt::AlignLeft);
    line->attachAxis(hours);
    line->attachAxis(count);
    chart.legend()->hide();
}

} // namespace OverviewCharts

#pragma once

#include "views/OverviewTables.h"

#include <QDate>
#include <QString>

#include <vector>

class QChart;

// Draws the overview's numbers into its charts, replacing what they showed before. Numbers and axes
// follow the program's Russian formats.
namespace OverviewCharts {

// Net weight per step as stacked bars (left axis, kg), the items per step as a line (right axis).
void showSteps(QChart& chart, const OverviewTables::Steps& steps, OverviewData::Step step);
// Horizontal bars of net weight, the first entry at the top, each with its figure.
void showRanked(QChart& chart, const std::vector<OverviewTables::Ranked>& entries, const QString& title);
// Items in each minute of the day as a line over its 24 hours.
void showMinutes(QChart& chart, const std::vector<qint64>& itemsPerMinute, const QDate& day);

} // namespace OverviewCharts

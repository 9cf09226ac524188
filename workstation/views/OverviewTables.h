#pragma once

#include "data/OverviewData.h"
#include "data/StringGrid.h"

#include <QString>
#include <QStringList>

#include <vector>

// The numbers each part of the production overview shows, made from the engine's sums: the totals, the
// step chart, the goods and operators bars and the minute line. The page draws them and the CSV file
// lists them, so both always show the same figures.
namespace OverviewTables {

struct Totals {
    qint64 items = 0;
    double net = 0;
    double gross = 0;
    double cost = 0;
    qint64 containersOpened = 0;
    qint64 containersClosed = 0;
    double averageItem() const { return items == 0 ? 0 : net / double(items); }
};
Totals totals(const OverviewData::Figures& figures);

// A good's or an operator's sums.
struct Ranked {
    QString name;
    qint64 items = 0;
    double net = 0;
    double cost = 0;
};
// The goods with the largest net weight first, at most limit of them.
std::vector<Ranked> topGoods(const OverviewData::Figures& figures, int limit);
// Every operator, the largest net weight first.
std::vector<Ranked> operators(const OverviewData::Figures& figures);

enum class StackBy { Operator, Good };

// Net weight per step in stacks (an operator's or a good's), and the items per step.
struct Steps {
    // "08" for the hour from 08:00, "15.03" for a day.
    QStringList labels;
    // The largest stacks first; those past the limit are summed into the last one, "прочие".
    QStringList stacks;
    std::vector<std::vector<double>> net; // [stack][step]
    std::vector<qint64> items;            // [step]
};
Steps steps(const OverviewData::Figures& figures, StackBy stackBy, int stackLimit);

// The texts the page and the files show: a weight in kilograms to the gram, a sum to the kopeck, each
// with a decimal comma as everywhere in the program.
QString weightText(double kilograms);
QString moneyText(double roubles);

// Every chart's numbers one section after another, each with its title row and its header row and an
// empty row after it: the grid the CSV file is written from.
StringGrid csvGrid(const OverviewData::Figures& figures, StackBy stackBy, const QString& periodText);

} // namespace OverviewTables

#pragma once

#include "data/OverviewData.h"
#include "views/OverviewTables.h"
#include "widgets/TFramePage.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class TFrameOverview;
}
class OverviewComputation;
class QChart;
class QChartView;
class SqlDatabase;
class TTSqlBD;

// What was packed in a period, at a glance: the totals, net weight and items per hour or day stacked by
// operator or good, the goods and operators with the most, and the items in each minute of one day. The
// engine sums the period in a thread of the page's own, so the window answers meanwhile; the page is
// saved as a picture, a one-page report or the numbers behind its charts.
class TFrameOverview : public TFramePage {
    Q_OBJECT

public:
    enum class Chart { Steps, Goods, Operators, Minutes };
    // The periods of the list, in its order.
    enum Period { Today, Yesterday, ThisWeek, ThisMonth, Chosen };
    // How many goods the goods chart shows; the CSV file lists them all.
    static constexpr int GoodsShown = 10;
    // Stacks of the step chart with a colour of their own; the rest are one stack.
    static constexpr int StacksShown = 8;

    explicit TFrameOverview(TTSqlBD& sqlBD, QWidget* parent = nullptr);
    ~TFrameOverview() override;

    // "Обновить": sums the chosen period and filters anew; the charts change once the sums are there.
    void refresh();
    bool computing() const { return pollTimer.isActive(); }
    // The period list's choice puts its days into the two dates and sums them.
    void choosePeriod(int period);

    void exportPng();
    void exportPdf();
    void exportCsv();

    // Where the connection the sums are read on comes from: a second one to the active database.
    using ConnectionOpener = std::function<std::unique_ptr<SqlDatabase>()>;
    void setConnectionOpener(ConnectionOpener opener);

    Ui::TFrameOverview* form() const { return ui.get(); }
    QChartView* chartView(Chart chart) const;
    const OverviewData::Figures& figures() const { return shown; }
    // "15.03.2024" or "01.03.2024 – 15.03.2024", as the report and the CSV file name the period.
    QString periodText() const;
    QString filterText() const;

    void arrangeForSmallScreen() override;

private:
    OverviewData::Query chosenQuery() const;
    OverviewTables::StackBy stackBy() const;
    void pollComputation();
    void showFigures();
    void drawCharts(const std::vector<QChartView*>& views) const;
    void fillChoices(const OverviewData::Choices& choices);
    void setExportsEnabled(bool enabled);
    void showState(const QString& text);
    static void layOutCharts();
    std::unique_ptr<SqlDatabase> takeConnection();

    TTSqlBD& sqlBD;
    ConnectionOpener openConnection;
    std::unique_ptr<SqlDatabase> spareConnection;
    QString spareFor;
    std::unique_ptr<Ui::TFrameOverview> ui;
    std::vector<QChartView*> charts;
    QTimer pollTimer;
    std::unique_ptr<OverviewComputation> computation;
    OverviewData::Figures shown;
    // True while the page itself sets its fields, so their change signals sum nothing.
    bool settingFields = false;
};

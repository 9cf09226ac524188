/*
 * Shows packing figures for a period: date fields and a period list pick the days, combo boxes
 * filter by good, operator and container type, and labels with four chart tabs show the result.
 * refresh starts an OverviewComputation on a second database connection, and a 10 ms timer polls
 * it without blocking. When it finishes, the figures are stored in shown, the filter lists are
 * refilled, the charts are redrawn and the connection is kept for the next press. settingFields
 * stops the page from reacting to fields it sets itself. The exports write a PNG of the page, an
 * A4 PDF with all four charts redrawn at paper size, or a CSV of the tables.
 */
#include "TFrameOverview.h"
#include "ui_TFrameOverview.h"

#include "GridCsv.h"
#include "GridCsvExport.h"
#include "OverviewCharts.h"
#include "OverviewComputation.h"
#include "ViewPeriod.h"
#include "data/DisplayText.h"
#include "data/SqlDatabase.h"
#include "data/TTSqlBD.h"
#include "widgets/FileDialogs.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopedValueRollback>

#include <chrono>

namespace {

// The interval at which pollComputation checks whether the sums are ready.
constexpr std::chrono::milliseconds PollInterval{10};
const QString SavedText = QStringLiteral("Сохранено удачно!");

// The first and last day of a period of the list, counted from today.
std::pair<QDate, QDate> daysOf(int period, QDate today) {
    // Qt counts Monday as 1. For example, on a Wednesday (dayOfWeek 3) ThisWeek runs from
    // today.addDays(-2), which is Monday, through today. Any value not listed, Today included,
    // gives today alone.
    switch (period) {
    case TFrameOverview::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case TFrameOverview::ThisWeek:
        return {today.addDays(1 - today.dayOfWeek()), today};
    case TFrameOverview::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    default:
        return {today, today};
    }
}

// A combo box's choices: "все" (0) first, then each entry, keeping the entry chosen before when it is
// still there.
void fillCombo(QComboBox& combo, const std::vector<OverviewData::Choice>& entries) {
    // An empty combo has no data, which reads as 0 and so falls back to "все".
    const qint64 chosen = combo.currentData().toLongLong();
    combo.clear();
    combo.addItem(QStringLiteral("все"), qint64(0));
    for (const OverviewData::Choice& entry : entries)
        combo.addItem(entry.name, entry.id);
    // findData gives -1 when the earlier id is gone, and max turns that into index 0, "все".
    combo.setCurrentIndex(std::max(0, combo.findData(chosen)));
}

// An empty string means the dialog was cancelled; otherwise GridCsv::fileNameFor builds the name
// from the chosen path and the extension.
QString savedPath(const QString& filter, const QString& extension, QWidget* parent) {
    const QString chosen = FileDialogs::current().saveFileName(parent, filter, true);
    return chosen.isEmpty() ? QString() : GridCsv::fileNameFor(chosen, extension);
}

// An empty failure text means the file was written.
void tellSaved(const QString& path, const QString& failure) {
    if (failure.isEmpty())
        Messages::current().informationCaptioned(QStringLiteral("Сохранено!"), SavedText);
    else
        showExportFailure(path, failure);
}

} // namespace

TFrameOverview::TFrameOverview(TTSqlBD& sqlBD, QWidget* parent)
    : TFramePage(parent)
    , sqlBD(sqlBD)
    , openConnection([&sqlBD] { return sqlBD.openSecondConnection(); })
    , ui(std::make_unique<Ui::TFrameOverview>()) {
    ui->setupUi(this);
    for (QDateEdit* date : {ui->eDateFrom, ui->eDateTo, ui->eMinuteDay})
        date->setDisplayFormat(DisplayText::shortDateFormat());
    // One chart at a time, each as large as the page leaves room for; the report prints all four.
    const std::pair<const char*, QString> tabs[] = {
        {"ChartSteps", QStringLiteral("По часам и дням")},
        {"ChartGoods", QStringLiteral("Товары")},
        {"ChartOperators", QStringLiteral("Операторы")},
        {"ChartMinutes", QStringLiteral("Штук в минуту")},
    };
    // charts is indexed by Chart values in drawCharts and chartView, so the tab order here must
    // match those values.
    for (const auto& [name, title] : tabs) {
        auto* chart = new QChart;
        chart->setBackgroundRoundness(0);
        auto* view = new QChartView(chart);
        view->setObjectName(QString::fromLatin1(name));
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(400, 240);
        ui->ChartsArea->addTab(view, title);
        charts.push_back(view);
    }

    // The fixed lists keep their whole texts however narrow the screen (a character to spare, as the
    // style's frame may take more than the hint allows for).
    for (QComboBox* fixed : {ui->ComboPeriod, ui->ComboStackBy})
        fixed->setMinimumWidth(fixed->sizeHint().width() + fixed->fontMetrics().averageCharWidth());
    pollTimer.setInterval(PollInterval);
    connect(&pollTimer, &QTimer::timeout, this, [this] { pollComputation(); });
    connect(ui->ButtonRefresh, &QPushButton::clicked, this, [this] { refresh(); });
    // activated fires only on the operator's choice, not on setCurrentIndex made by the code.
    connect(ui->ComboPeriod, &QComboBox::activated, this, [this](int period) { choosePeriod(period); });
    // A date typed or picked makes the period the operator's own.
    for (QDateEdit* date : {ui->eDateFrom, ui->eDateTo})
        connect(date, &QDateEdit::dateChanged, this, [this] {
            // Ignores dates that this page sets itself.
            if (settingFields)
                return;
            // Typing a date only marks the period as the operator's own; the figures wait for a
            // refresh.
            ui->ComboPeriod->setCurrentIndex(Chosen);
            // Keeps the eMinuteDay changes below from triggering a refresh.
            const QScopedValueRollback<bool> setting(settingFields, true);
            // The upper bound uses max, so a reversed period still gives a valid range: from 10th
            // to 5th gives 10th..10th.
            ui->eMinuteDay->setDateRange(ui->eDateFrom->date(),
                                         std::max(ui->eDateFrom->date(), ui->eDateTo->date()));
            ui->eMinuteDay->setDate(ui->eDateTo->date());
        });
    // Changing a filter or the stacking recomputes at once.
    for (QComboBox* filter : {ui->ComboGood, ui->ComboOperator, ui->ComboBoxType, ui->ComboStackBy})
        connect(filter, &QComboBox::activated, this, [this] { refresh(); });
    connect(ui->eMinuteDay, &QDateEdit::dateChanged, this, [this] {
        if (!settingFields)
            refresh();
    });
    connect(ui->ButtonPng, &QPushButton::clicked, this, [this] { runHandler([this] { exportPng(); }); });
    connect(ui->ButtonPdf, &QPushButton::clicked, this, [this] { runHandler([this] { exportPdf(); }); });
    connect(ui->ButtonCsv, &QPushButton::clicked, this, [this] { runHandler([this] { exportCsv(); }); });
    // The filters start with "все" alone until the first computation fills them.
    for (QComboBox* filter : {ui->ComboGood, ui->ComboOperator, ui->ComboBoxType})
        fillCombo(*filter, {});
    // The guard covers the initial dates, so the constructor neither switches the period to Chosen
    // nor starts a computation.
    const QScopedValueRollback<bool> setting(settingFields, true);
    const auto [first, last] = daysOf(Today, QDate::currentDate());
    ui->eDateFrom->setDate(first);
    ui->eDateTo->setDate(last);
    ui->eMinuteDay->setDateRange(first, last);
    ui->eMinuteDay->setDate(last);
}

TFrameOverview::~TFrameOverview() = default;

// The guard is scoped, so it ends before refresh runs.
void TFrameOverview::choosePeriod(int period) {
    {
        const QScopedValueRollback<bool> setting(settingFields, true);
        ui->ComboPeriod->setCurrentIndex(period);
        // Chosen leaves the dates as the operator typed them.
        if (period != Chosen) {
            const auto [first, last] = daysOf(period, QDate::currentDate());
            ui->eDateFrom->setDate(first);
            ui->eDateTo->setDate(last);
            ui->eMinuteDay->setDateRange(first, last);
            ui->eMinuteDay->setDate(last);
        }
    }
    refresh();
}

// A filter left on "все" passes id 0.
OverviewData::Query TFrameOverview::chosenQuery() const {
    OverviewData::Query query;
    query.from = ViewPeriod::from(ui->eDateFrom->date());
    query.to = ViewPeriod::to(ui->eDateTo->date());
    query.goodId = ui->ComboGood->currentData().toLongLong();
    query.operatorId = ui->ComboOperator->currentData().toLongLong();
    query.containerTypeId = ui->ComboBoxType->currentData().toLongLong();
    query.minuteDay = ui->eMinuteDay->date();
    return query;
}

// Index 1 of the stacking list stacks by good; any other index stacks by operator.
OverviewTables::StackBy TFrameOverview::stackBy() const {
    return ui->ComboStackBy->currentIndex() == 1 ? OverviewTables::StackBy::Good
                                                 : OverviewTables::StackBy::Operator;
}

void TFrameOverview::refresh() {
    pollTimer.stop();
    // The sums of an earlier press are not wanted any more: going, they stop where the engine lets them.
    computation.reset();
    std::unique_ptr<SqlDatabase> connection;
    // If no connection can be had, runHandler reports it and the page keeps its previous figures
    // and buttons.
    if (!runHandler([&] { connection = takeConnection(); }))
        return;
    showState(QStringLiteral("Подсчёт…"));
    setExportsEnabled(false);
    // The query is a snapshot, so later changes to the fields do not touch a computation already
    // running.
    computation = std::make_unique<OverviewComputation>(std::move(connection), chosenQuery());
    pollTimer.start();
}

void TFrameOverview::pollComputation() {
    // Returns at once while the sums are still running; the next tick polls again.
    if (!computation->waitUntil(std::chrono::steady_clock::now()))
        return;
    pollTimer.stop();
    // take may throw; runHandler reports the error and yields false, and shown keeps the earlier
    // figures.
    const bool done = runHandler([this] {
        OverviewComputation::Result result = computation->take();
        shown = std::move(result.figures);
        fillChoices(result.choices);
    });
    // The connection is kept even after a failure, for takeConnection to check on the next press.
    spareConnection = computation->connectionWhenDone();
    computation.reset();
    showState(done ? QString() : QStringLiteral("Не удалось подсчитать"));
    if (done)
        showFigures();
    setExportsEnabled(done);
}

void TFrameOverview::fillChoices(const OverviewData::Choices& choices) {
    const QScopedValueRollback<bool> setting(settingFields, true);
    fillCombo(*ui->ComboGood, choices.goods);
    fillCombo(*ui->ComboOperator, choices.operators);
    fillCombo(*ui->ComboBoxType, choices.containerTypes);
}

void TFrameOverview::showFigures() {
    const OverviewTables::Totals sum = OverviewTables::totals(shown);
    ui->ValueItems->setText(QString::number(sum.items));
    ui->ValueNet->setText(OverviewTables::weightText(sum.net));
    ui->ValueGross->setText(OverviewTables::weightText(sum.gross));
    ui->ValueCost->setText(OverviewTables::moneyText(sum.cost));
    ui->ValueOpened->setText(QString::number(sum.containersOpened));
    ui->ValueClosed->setText(QString::number(sum.containersClosed));
    ui->ValueAverage->setText(OverviewTables::weightText(sum.averageItem()));
    // Draws on the on-screen views; exportPdf passes its own paper views to the same drawCharts.
    drawCharts(charts);
}

// Takes views indexed by Chart, so the same drawing serves the screen tabs and the PDF page.
// StacksShown and GoodsShown cap how many stacks and goods the tables return.
void TFrameOverview::drawCharts(const std::vector<QChartView*>& views) const {
    OverviewCharts::showSteps(*views[std::size_t(Chart::Steps)]->chart(),
                              OverviewTables::steps(shown, stackBy(), StacksShown), shown.step);
    OverviewCharts::showRanked(*views[std::size_t(Chart::Goods)]->chart(),
                               OverviewTables::topGoods(shown, GoodsShown), QStringLiteral("Товары"));
    OverviewCharts::showRanked(*views[std::size_t(Chart::Operators)]->chart(),
                               OverviewTables::operators(shown), QStringLiteral("Операторы"));
    OverviewCharts::showMinutes(*views[std::size_t(Chart::Minutes)]->chart(), shown.itemsPerMinute,
                                ui->eMinuteDay->date());
}

// An empty text hides the label.
void TFrameOverview::showState(const QString& text) {
    ui->LabelState->setText(text);
    ui->LabelState->setVisible(!text.isEmpty());
}

void TFrameOverview::setExportsEnabled(bool enabled) {
    for (QPushButton* button : {ui->ButtonPng, ui->ButtonPdf, ui->ButtonCsv})
        button->setEnabled(enabled);
}

// at() throws for an index outside the four views.
QChartView* TFrameOverview::chartView(Chart chart) const {
    return charts.at(std::size_t(chart));
}

QString TFrameOverview::periodText() const {
    const QString from = ui->eDateFrom->date().toString(DisplayText::shortDateFormat());
    const QString to = ui->eDateTo->date().toString(DisplayText::shortDateFormat());
    // A single day shows one date; a longer period shows both dates joined by a dash.
    return from == to ? from : QStringLiteral("%1 – %2").arg(from, to);
}

QString TFrameOverview::filterText() const {
    return QStringLiteral("товар: %1; оператор: %2; тип контейнера: %3")
        .arg(ui->ComboGood->currentText(), ui->ComboOperator->currentText(), ui->ComboBoxType->currentText());
}

// Charts lay out their titles, legends and axes on a later turn of the event loop: a picture taken
// right after new figures came in would show them without.
void TFrameOverview::layOutCharts() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// grab() takes the whole page, controls included, not only the charts.
void TFrameOverview::exportPng() {
    const QString path = savedPath(QStringLiteral("PNG (*.png)"), QStringLiteral(".png"), this);
    if (path.isEmpty())
        return;
    layOutCharts();
    const QImage picture = grab().toImage();
    // Written beside and then put in place, so a failure leaves an earlier file of that name as it was.
    QSaveFile file(path);
    QString failure;
    // The open failure and the write or commit failure both report QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly))
        failure = file.errorString();
    else if (!picture.save(&file, "PNG") || !file.commit())
        failure = file.errorString();
    tellSaved(path, failure);
}

void TFrameOverview::exportPdf() {
    const QString path = savedPath(QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"), this);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    QString failure;
    // If the file cannot be opened, the failure is reported before any painting starts.
    if (!file.open(QIODevice::WriteOnly)) {
        tellSaved(path, file.errorString());
        return;
    }
    layOutCharts();
    {
        // The writer and painter live in this block, so the PDF is finished before commit; an
        // uncommitted QSaveFile is discarded when it goes out of scope.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // A4 with 12 mm margins at 150 dpi; the painter's viewport is the printable area in those
        // dots.
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        pdf.setResolution(150);
        pdf.setTitle(QStringLiteral("Сводка %1").arg(periodText()));
        pdf.setCreator(QStringLiteral("Quorvel"));
        QPainter painter(&pdf);
        const QRect page = painter.viewport();
        QFont heading = font();
        heading.setPointSizeF(16);
        heading.setBold(true);
        painter.setFont(heading);
        // y is the baseline of the text and moves down by one line for each drawn line.
        int y = painter.fontMetrics().height();
        painter.drawText(0, y, QStringLiteral("Сводка по фасовке"));
        QFont body = font();
        body.setPointSizeF(10);
        painter.setFont(body);
        const int line = painter.fontMetrics().lineSpacing();
        const OverviewTables::Totals sum = OverviewTables::totals(shown);
        const QStringList lines = {
            QStringLiteral("Период: %1").arg(periodText()),
            QStringLiteral("Отбор: %1").arg(filterText()),
            QStringLiteral("Штук: %1   Нетто: %2 кг   Брутто: %3 кг   Сумма: %4 руб.")
                .arg(sum.items)
                .arg(OverviewTables::weightText(sum.net), OverviewTables::weightText(sum.gross),
                     OverviewTables::moneyText(sum.cost)),
            QStringLiteral("Контейнеров открыто: %1   закрыто: %2   Средний вес штуки: %3 кг")
                .arg(sum.containersOpened)
                .arg(sum.containersClosed)
                .arg(OverviewTables::weightText(sum.averageItem())),
        };
        y += line / 2;
        for (const QString& text : lines) {
            y += line;
            painter.drawText(0, y, text);
        }
        y += line;
        // The charts are drawn anew for the page, each at its size on paper as it would be on a screen, so
        // their texts are as readable as on the page: the step chart across the page, the goods and the
        // operators side by side under it, the minute line at the bottom.
        const int gap = line;
        // For example, with a page 1100 wide and a gap of 20, half is 540, so two halves and the
        // gap fill exactly 1100 dots.
        const int half = (page.width() - gap) / 2;
        // The height left under the text is split 36/34/30 between the three chart rows, with two
        // gaps between them. For example, rest 1000 gives rows of 360, 340 and 300.
        const int rest = page.height() - y - 2 * gap;
        const QRect targets[] = {
            QRect(0, y, page.width(), rest * 36 / 100),
            QRect(0, y + rest * 36 / 100 + gap, half, rest * 34 / 100),
            QRect(half + gap, y + rest * 36 / 100 + gap, half, rest * 34 / 100),
            QRect(0, y + rest * 70 / 100 + 2 * gap, page.width(), rest * 30 / 100),
        };
        // With 96 dpi on screen and 150 on paper the factor is 0.64, so a target 1100 dots wide
        // gets a 704-pixel view. Rendering that view scaled to the target keeps its texts at the
        // physical size they have on screen.
        const double screenPerPaper = double(logicalDpiX()) / pdf.resolution();
        std::vector<std::unique_ptr<QChartView>> paperViews;
        std::vector<QChartView*> views;
        for (const QRect& target : targets) {
            auto view = std::make_unique<QChartView>(new QChart);
            // The views are shown off screen, so they are laid out like visible ones without a
            // window appearing.
            view->setAttribute(Qt::WA_DontShowOnScreen);
            view->setRenderHint(QPainter::Antialiasing);
            view->resize(QSize(int(target.width() * screenPerPaper), int(target.height() * screenPerPaper)));
            view->show();
            views.push_back(view.get());
            paperViews.push_back(std::move(view));
        }
        drawCharts(views);
        // Flushes the layout requests of the freshly drawn paper charts before they are rendered.
        layOutCharts();
        for (std::size_t i = 0; i < views.size(); ++i)
            views[i]->render(&painter, targets[i], views[i]->rect());
        // A failed end() sets a failure, so commit is skipped and any earlier file is left in
        // place.
        if (!painter.end())
            failure = QStringLiteral("Не удалось построить отчёт");
    }
    if (failure.isEmpty() && !file.commit())
        failure = file.errorString();
    tellSaved(path, failure);
}

// The CSV holds the tables behind the charts for the current stacking, labelled with the period.
void TFrameOverview::exportCsv() {
    exportGridToCsv(*ui->ChartsArea, *ui->sProgressBar1,
                    OverviewTables::csvGrid(shown, stackBy(), periodText()), SavedText);
}

// Dropping the spare connection means the next refresh opens one through the new opener.
void TFrameOverview::setConnectionOpener(ConnectionOpener opener) {
    openConnection = std::move(opener);
    spareConnection.reset();
}

// Connecting to a server costs as much as summing a day: the connection of the last computation is kept.
std::unique_ptr<SqlDatabase> TFrameOverview::takeConnection() {
    std::unique_ptr<SqlDatabase> kept = std::move(spareConnection);
    // The kept connection is reused only while the main database is open and still points at the
    // same active base.
    if (kept && sqlBD.IsOpen() && spareFor == sqlBD.GetActivBase())
        return kept;
    // Otherwise the old connection is closed and the base it was opened for is remembered with the
    // new one.
    kept.reset();
    spareFor = sqlBD.GetActivBase();
    return openConnection();
}

// Smaller minimum sizes so the charts fit a small screen.
void TFrameOverview::arrangeForSmallScreen() {
    for (QChartView* view : charts)
        view->setMinimumSize(360, 200);
}

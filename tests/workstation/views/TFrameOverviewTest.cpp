/*
 * Checks the overview page against sums computed directly from a fixed list of seven packed items
 * spread over three days and two operators. The fixture stores each item through the workstation's
 * database and then rewrites its recorded time, so the page reads the moments listed here. Each
 * test picks dates or filters, triggers a refresh and waits for the background computation to end
 * before reading charts, labels or exported files. Expected values are always rebuilt from Items
 * with the same date window, so a change to the list changes every expectation together.
 */
#include "views/TFrameOverview.h"

#include "ViewsFixture.h"
#include "data/DateSerial.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "shell/TFMain.h"
#include "ui_TFrameOverview.h"
#include "views/OverviewTables.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineSeries>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QTest>

namespace {

// The first of the three days; one more item falls on each of the next two days.
const QDate Day(2024, 3, 15);

// One packed item: when, by whom and of which good (indexes into the fixture's lists), its net weight.
struct Item {
    QDateTime written;
    int person;
    int good;
    double net;
};

// Times sit on edges: 08:59:59 lands in hour 08 and 09:00 in hour 09, while 08:05 and 08:05:30
// share minute 485. On Day the net total is 1.25 + 0.75 + 2 + 0.5 + 3.5 = 8 over five items; over
// all three days it is 13 over seven.
const std::vector<Item> Items = {
    {QDateTime(Day, QTime(8, 5)), 0, 0, 1.25},         {QDateTime(Day, QTime(8, 5, 30)), 1, 0, 0.75},
    {QDateTime(Day, QTime(8, 59, 59)), 1, 1, 2},       {QDateTime(Day, QTime(9, 0)), 0, 2, 0.5},
    {QDateTime(Day, QTime(13, 42)), 0, 1, 3.5},        {QDateTime(Day.addDays(1), QTime(10, 0)), 1, 2, 4},
    {QDateTime(Day.addDays(2), QTime(7, 0)), 0, 0, 1},
};

class OverviewPageTest : public ViewsFixture {
protected:
    // Names are indexed by Item::good and Item::person; goods and personIds hold the ids the
    // database gave them, in the same order.
    QStringList goodNames = {QStringLiteral("Сыр"), QStringLiteral("Масло"), QStringLiteral("Творог")};
    QStringList people = {QStringLiteral("Admin"), QStringLiteral("Оля")};
    QStringList goods;
    QStringList personIds;
    std::unique_ptr<TFrameOverview> page;

    // Each good gets its own code, 20, 21 and 22. Operator 0 is the existing user with id "1" and
    // operator 1 is added here. Every item is packed while signed in as its operator, and
    // afterwards the session returns to user "1" before the page is built.
    OverviewPageTest() {
        for (int g = 0; g < goodNames.size(); ++g)
            goods << addGood(goodNames[g], QString::number(20 + g));
        personIds = {QStringLiteral("1"), addOperator(people[1])};
        for (const Item& item : Items) {
            signInAs(personIds[item.person], UserRights::AllRights);
            // pack stamps its own fixed date, so the real-time column is then overwritten with the
            // item's moment, which is the time the page is expected to group by.
            const qint64 id = pack(0, goods[item.good], NumberText::generalForm(item.net));
            raw.exec(QStringLiteral("UPDATE tblOperations SET fUserRealTime = ? WHERE fId = ?"),
                     {NumberText::toSqlSerial(item.written), id});
        }
        signInAs(QStringLiteral("1"), UserRights::AllRights);
        // Built only after all items are stored; the fixed size gives the exported picture a known
        // size to compare.
        page = std::make_unique<TFrameOverview>(bd());
        page->resize(800, 640);
        page->show();
    }

    // Sums the page for the days chosen and waits for it (a bound only to prove it finishes).
    void show(QDate first, QDate last) {
        page->form()->eDateFrom->setDate(first);
        page->form()->eDateTo->setDate(last);
        page->refresh();
        settle();
    }
    void settle() {
        // Lets the event loop run while polling computing(), for at most 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->computing(); }, 20000));
    }

    // Assumes the page has a view for every Chart value asked for.
    QChart& chart(TFrameOverview::Chart which) const { return *page->chartView(which)->chart(); }

    // Net weight of the items between first and last, by a key made of the item and its step.
    template <typename KeyOf> QMap<QString, double> netBy(QDate first, QDate last, KeyOf keyOf) const {
        QMap<QString, double> sums;
        // Both ends are inclusive; with first = Day and last = Day + 2 every item counts.
        for (const Item& item : Items)
            if (item.written.date() >= first && item.written.date() <= last)
                sums[keyOf(item)] += item.net;
        return sums;
    }
};

// Keys each non-zero bar as "set label/category", the same shape as netBy's keys. Zero bars are
// left out because the expected maps hold only steps that had items. Bar i of a set belongs to
// category i.
QMap<QString, double> barValues(const QAbstractBarSeries& series, const QStringList& categories) {
    QMap<QString, double> values;
    for (const QBarSet* set : series.barSets())
        for (int i = 0; i < set->count(); ++i)
            if (set->at(i) != 0)
                values[set->label() + u'/' + categories.at(i)] = set->at(i);
    return values;
}

// The first category axis of the chart, or an empty list when it has none.
QStringList categoriesOf(const QChart& chart) {
    for (QAbstractAxis* axis : chart.axes())
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    return {};
}

// The first series of the given type, or null; callers dereference it, so the page must draw that
// series.
template <typename Series> Series* seriesOf(const QChart& chart) {
    for (QAbstractSeries* series : chart.series())
        if (auto* typed = qobject_cast<Series*>(series))
            return typed;
    return nullptr;
}

// The key sets must match exactly before values are compared, so a missing or extra bar fails even
// when its value is tiny. Values may differ by 1e-9 to absorb floating sums such as 1.25 + 0.75.
void expectSameSums(const QMap<QString, double>& got, const QMap<QString, double>& expected) {
    ASSERT_EQ(got.keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_NEAR(got[key], expected[key], 1e-9) << key.toStdString();
}

TEST_F(OverviewPageTest, EachChartShowsTheSumsOfItsRows) {
    const struct {
        const char* what;
        QDate first;
        QDate last;
        int stackBy; // the list's index: 0 operators, 1 goods
    } cases[] = {
        {"a day by operator, hour by hour", Day, Day, 0},
        {"a day by good", Day, Day, 1},
        {"three days by good, day by day", Day, Day.addDays(2), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->form()->ComboStackBy->setCurrentIndex(c.stackBy);
        show(c.first, c.last);
        // A single day is drawn hour by hour in 24 categories, and a longer period day by day with
        // one category per day, three here.
        const bool hours = c.first == c.last;
        const auto stepOf = [&](const Item& item) {
            // Step labels must match the page's category text: hour 8 becomes "08" and 16 March
            // becomes "16.03".
            return hours ? QStringLiteral("%1").arg(item.written.time().hour(), 2, 10, QLatin1Char('0'))
                         : item.written.date().toString(QStringLiteral("dd.MM"));
        };
        const auto stackOf = [&](const Item& item) {
            return c.stackBy == 0 ? people[item.person] : goodNames[item.good];
        };

        const QChart& steps = chart(TFrameOverview::Chart::Steps);
        const QStringList categories = categoriesOf(steps);
        EXPECT_EQ(categories.size(), hours ? 24 : 3);
        // In the one-day case by operator, the Admin bar at 08 is 1.25 and operator 1's is 0.75 +
        // 2 = 2.75.
        expectSameSums(barValues(*seriesOf<QStackedBarSeries>(steps), categories),
                       netBy(c.first, c.last, [&](const Item& i) { return stackOf(i) + u'/' + stepOf(i); }));
        QMap<QString, double> items;
        // The line series counts items per step, and its x is the category index, so x = 8 on a
        // one-day chart names "08". In the one-day cases hour 08 holds 3 items, and hours 09 and
        // 13 hold one each.
        for (const QPointF& point : seriesOf<QLineSeries>(steps)->points())
            if (point.y() != 0)
                items[categories.at(int(point.x()))] = point.y();
        QMap<QString, double> expectedItems;
        for (const Item& item : Items)
            if (item.written.date() >= c.first && item.written.date() <= c.last)
                expectedItems[stepOf(item)] += 1;
        expectSameSums(items, expectedItems);

        const QChart& goodsChart = chart(TFrameOverview::Chart::Goods);
        // The goods and operators charts each have one bar set labelled with the net-weight
        // caption, so each key is that caption plus the good or operator name.
        expectSameSums(barValues(*seriesOf<QHorizontalBarSeries>(goodsChart), categoriesOf(goodsChart)),
                       netBy(c.first, c.last, [&](const Item& i) {
                           return QStringLiteral("вес нетто, кг/") + goodNames[i.good];
                       }));
        const QChart& operatorsChart = chart(TFrameOverview::Chart::Operators);
        expectSameSums(
            barValues(*seriesOf<QHorizontalBarSeries>(operatorsChart), categoriesOf(operatorsChart)),
            netBy(c.first, c.last,
                  [&](const Item& i) { return QStringLiteral("вес нетто, кг/") + people[i.person]; }));
        // The largest stands at the top: the last category of a horizontal bar chart.
        const QStringList goodsShown = categoriesOf(goodsChart);
        const auto goodsNet = netBy(c.first, c.last, [&](const Item& i) { return goodNames[i.good]; });
        // For Day alone the goods' nets are 0.5, 2 and 5.5, so the 0.5 good must be the first
        // category and the 5.5 good the last.
        for (int i = 1; i < goodsShown.size(); ++i)
            EXPECT_LE(goodsNet[goodsShown[i - 1]], goodsNet[goodsShown[i]]);

        // The minute line counts the last day of the period.
        QMap<QString, double> minutes;
        for (const QPointF& point : seriesOf<QLineSeries>(chart(TFrameOverview::Chart::Minutes))->points())
            if (point.y() != 0)
                minutes[QString::number(qRound(point.x() * 60))] = point.y();
        QMap<QString, double> expectedMinutes;
        // Only items of the last day count, so the three-day case expects a single item at minute
        // 420, from Day + 2 at 07:00.
        for (const Item& item : Items)
            if (item.written.date() == c.last)
                expectedMinutes[QString::number(item.written.time().hour() * 60 +
                                                item.written.time().minute())] += 1;
        expectSameSums(minutes, expectedMinutes);

        double net = 0;
        int count = 0;
        for (const Item& item : Items)
            if (item.written.date() >= c.first && item.written.date() <= c.last) {
                net += item.net;
                ++count;
            }
        // For the three days this is 7 items, 13 kg, a cost of 325 and an average of 13 / 7.
        EXPECT_EQ(page->form()->ValueItems->text(), QString::number(count));
        EXPECT_EQ(page->form()->ValueNet->text(), OverviewTables::weightText(net));
        // Every item is priced 25 a kilogram.
        EXPECT_EQ(page->form()->ValueCost->text(), OverviewTables::moneyText(net * 25));
        EXPECT_EQ(page->form()->ValueAverage->text(), OverviewTables::weightText(net / count));
    }
}

TEST_F(OverviewPageTest, FiltersOfferWhatIsStoredAndNarrowTheSums) {
    // Three days, so both operators have stored items in the period.
    show(Day, Day.addDays(2));
    QComboBox& operators = *page->form()->ComboOperator;
    // The first entry stands for every operator, followed by one entry per operator.
    ASSERT_EQ(operators.count(), 3);
    EXPECT_EQ(operators.itemText(0), QStringLiteral("все"));
    operators.setCurrentIndex(operators.findText(QStringLiteral("Оля")));
    page->refresh();
    settle();
    // Operator 1 packed 0.75 + 2 + 4 = 6.75 kg, the net expected once the filter applies.
    double net = 0;
    for (const Item& item : Items)
        if (item.person == 1)
            net += item.net;
    EXPECT_EQ(page->form()->ValueNet->text(), OverviewTables::weightText(net));
    // The operators chart narrows to the chosen operator alone.
    EXPECT_EQ(categoriesOf(chart(TFrameOverview::Chart::Operators)), QStringList{QStringLiteral("Оля")});
    // The choice stays once the lists are filled again.
    EXPECT_EQ(operators.currentText(), QStringLiteral("Оля"));
}

TEST_F(OverviewPageTest, PeriodsOfTheListCountFromToday) {
    const QDate today = QDate::currentDate();
    // The expected ranges are computed from today at run time. ThisWeek starts on Monday: Qt
    // numbers Monday 1, so on a Wednesday (3) the first day is today − 2. ThisMonth starts on the
    // 1st.
    const struct {
        TFrameOverview::Period period;
        QDate first;
        QDate last;
    } cases[] = {
        {TFrameOverview::Today, today, today},
        {TFrameOverview::Yesterday, today.addDays(-1), today.addDays(-1)},
        {TFrameOverview::ThisWeek, today.addDays(1 - today.dayOfWeek()), today},
        {TFrameOverview::ThisMonth, QDate(today.year(), today.month(), 1), today},
    };
    for (const auto& c : cases) {
        // choosePeriod sets the dates and starts a computation, so settle is needed before
        // figures() holds the new first day.
        page->choosePeriod(c.period);
        settle();
        EXPECT_EQ(page->form()->eDateFrom->date(), c.first) << c.period;
        EXPECT_EQ(page->form()->eDateTo->date(), c.last) << c.period;
        // figures() reports the period actually summed, not only what the date fields show.
        EXPECT_EQ(page->figures().firstDay, c.first) << c.period;
    }
    // A date typed makes the period the operator's own.
    page->form()->eDateFrom->setDate(Day);
    EXPECT_EQ(page->form()->ComboPeriod->currentIndex(), TFrameOverview::Chosen);
}

// Extracts the text of a PDF with the pdftotext tool, where "-" sends it to standard output. If
// the tool cannot start, the result is empty and the contains checks fail.
QString pdfText(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(OverviewPageTest, ExportsThePagePictureTheReportAndTheNumbers) {
    show(Day, Day.addDays(2));
    // The scripted dialog hands out names in click order: picture, report, numbers. The picture
    // and CSV names have no extension, and the test then reads page.png and numbers.csv, so the
    // page adds it.
    fileDialogs.names = {path(QStringLiteral("page")), path(QStringLiteral("report.pdf")),
                         path(QStringLiteral("numbers"))};
    page->form()->ButtonPng->click();
    page->form()->ButtonPdf->click();
    page->form()->ButtonCsv->click();
    // One success message per export, three in all.
    EXPECT_EQ(messages.texts, QStringList(3, QStringLiteral("Сохранено удачно!")));

    const QImage picture(path(QStringLiteral("page.png")));
    // The picture is taken at the page's own size, 800 by 640 from the fixture.
    EXPECT_EQ(picture.size(), page->size());

    const QString report = pdfText(path(QStringLiteral("report.pdf")));
    EXPECT_TRUE(report.contains(QStringLiteral("15.03.2024 – 17.03.2024"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Сводка по фасовке")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path(QStringLiteral("report.pdf"))});
    info.waitForFinished();
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo prints "Pages:", spaces and the count; the trailing newline keeps 1 from matching 10
    // or more.
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << infoText.toStdString();
    EXPECT_TRUE(infoText.contains(QStringLiteral("(A4)"))) << infoText.toStdString();

    const QList<QStringList> rows = readCsv(path(QStringLiteral("numbers.csv")));
    // At least five rows, since the checks below read rows 0, 3 and 4.
    ASSERT_GE(rows.size(), 5);
    EXPECT_EQ(rows[0].mid(0, 2),
              (QStringList{QStringLiteral("Сводка"), QStringLiteral("15.03.2024 – 17.03.2024")}));
    EXPECT_EQ(rows[3][0], QStringLiteral("Штук"));
    double net = 0;
    for (const Item& item : Items)
        net += item.net;
    // Row 4 holds the totals for all seven items: count 7 and 13 kg in the page's weight format.
    EXPECT_EQ(rows[4][0], QString::number(Items.size()));
    EXPECT_EQ(rows[4][1], OverviewTables::weightText(net));
}

TEST_F(OverviewPageTest, AFileThatCannotBeWrittenIsToldAndNothingIsLeft) {
    show(Day, Day);
    for (QPushButton* button : {page->form()->ButtonPng, page->form()->ButtonPdf}) {
        messages.texts.clear();
        // A folder that does not exist, so the write must fail.
        fileDialogs.names = {path(QStringLiteral("missing/folder/file"))};
        button->click();
        // The check runs for the PNG export and then for the PDF one.
        ASSERT_EQ(messages.kinds.last(), QStringLiteral("error"));
        EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Не удалось сохранить файл")))
            << messages.texts.last().toStdString();
    }
    // A failed save must not create the missing folders.
    EXPECT_FALSE(QDir(path(QStringLiteral("missing"))).exists());
}

TEST_F(OverviewPageTest, TheNavigationOpensItOnlyWithItsRight) {
    // Every right except the overview one.
    const qint32 without = UserRights::AllRights & ~UserRights::ReadOverview;
    signInAs(QStringLiteral("1"), without);
    main().OpenPage(PageKind::Overview);
    EXPECT_EQ(main().currentPage()->pageKind(), PageKind::AccessDenied);
    // The overview right alone is enough.
    signInAs(QStringLiteral("1"), UserRights::ReadOverview);
    main().OpenPage(PageKind::Overview);
    EXPECT_EQ(main().currentPage()->pageKind(), PageKind::Overview);
}

} // namespace

/*
 * Checks OverviewData::read against figures worked out in C++ from a fixed set of containers and
 * operations, for each engine. SetUp stores two goods, a second operator, a second container type,
 * three containers and the rows directly through raw, keeping their ids in goods, people, types
 * and boxes so the tables below can refer to them by index. Each case becomes a query through
 * queryFor, while counts and expectedCells apply the same filters and bucketing that read is
 * expected to apply.
 */
#include "PackingDbTest.h"

#include "data/OverviewData.h"

#include <QMap>

#include <cmath>
#include <tuple>

namespace {

const QDate Day(2024, 3, 15);

// Builds a moment relative to Day, so the tables read as offsets in days plus a time of day.
QDateTime at(int dayOffset, int hour, int minute, int second = 0, int ms = 0) {
    return QDateTime(Day.addDays(dayOffset), QTime(hour, minute, second, ms));
}

// One stored operation: when, whose, of which good, in which container (index into the containers, -1
// none), its weights and price, and its type (8 a packed item; others never count).
struct Row {
    QDateTime written;
    int person;
    int good;
    int box;
    double net;
    double tare;
    double price;
    int operType = 8;
};

struct Box {
    int type;
    int person;
    QDateTime opened;
    QDateTime closed; // invalid: still open
};

// Items around the edges of hours and days: the period's first moment, the last millisecond before an
// hour, the hour's first moment, the day's last second, the days on either side.
const std::vector<Box> Boxes = {
    {0, 0, at(0, 8, 0), at(0, 18, 0)},
    {1, 1, at(-1, 20, 0), at(1, 9, 0)},
    {0, 1, at(2, 10, 0), QDateTime()},
};
// The row at 12:00 with type 1 is never counted; the one a second before Day, the one on the day
// after and the one a millisecond into day 3 test the edges of the periods.
const std::vector<Row> Rows = {
    {at(0, 0, 0), 0, 0, -1, 1.25, 0.1, 25},       {at(0, 0, 59, 59, 999), 0, 1, 1, 2.125, 0.2, 80.4},
    {at(0, 1, 0), 1, 1, 0, 0.5, 0.05, 100.4},     {at(0, 1, 0, 30), 1, 1, 0, 0.75, 0.05, 100.4},
    {at(0, 13, 30, 15), 1, 0, 1, 3.333, 0.3, 12}, {at(0, 23, 59, 59), 0, 0, 0, 0.999, 0, 7.77},
    {at(0, 12, 0), 0, 0, -1, 5, 0, 10, 1},        {at(-1, 23, 59, 59), 0, 0, -1, 4, 0, 10},
    {at(1, 0, 0), 1, 0, -1, 1.5, 0.5, 30},        {at(2, 12, 0), 1, 1, 2, 0.25, 0.1, 60},
    {at(3, 0, 0, 0, 1), 0, 1, -1, 9, 0, 1},
};

struct Case {
    const char* what;
    QDateTime from;
    QDateTime to;
    // -1 means no filter; otherwise the value is an index into goods, people or types.
    int good = -1;
    int person = -1;
    int type = -1;
};

struct Sum {
    qint64 items = 0;
    double net = 0;
    double gross = 0;
    double cost = 0;
};

using Key = std::tuple<int, qint64, qint64>; // step, operator, good

class OverviewDataTest : public EnginePackingDbTest {
protected:
    std::vector<qint64> goods;
    std::vector<qint64> people;
    std::vector<qint64> types;
    std::vector<qint64> boxes;

    void SetUp() override {
        EnginePackingDbTest::SetUp();
        // If the engine is not available the test is skipped, and no rows are stored.
        if (IsSkipped())
            return;
        goods = {addGood(QStringLiteral("Сыр")).toLongLong(),
                 addGood(QStringLiteral("Масло; сливочное"), QStringLiteral("16")).toLongLong()};
        raw.exec(QStringLiteral(
            "INSERT INTO tblUsers (fLogin, fFullName, fPass, fRights) VALUES ('Оля', 'Оля', '', 0)"));
        // people[0] is user 1, named Admin; MAX(fId) is the user just inserted.
        people = {1, rawValue(QStringLiteral("SELECT MAX(fId) FROM tblUsers")).toLongLong()};
        // types[0] is the fixture's type 1; the second is the id that createBoxName returns.
        types = {1, bd.createBoxName(QStringLiteral("Ящик"), QStringLiteral("-"), QString(),
                                     QStringLiteral("0"), QString(), QStringLiteral("0"))};
        for (const Box& box : Boxes) {
            raw.exec(
                QStringLiteral("INSERT INTO tblBox (fDateTime, fDateClose, fNameId, fUserId) VALUES (?, ?, "
                               "?, ?)"),
                {DateSerial::fromDateTime(box.opened),
                 box.closed.isValid() ? DateSerial::fromDateTime(box.closed) : 0.0,
                 types[std::size_t(box.type)], people[std::size_t(box.person)]});
            // Read right after each insert, MAX(fId) is that container's id, kept in the order of
            // Boxes.
            boxes.push_back(rawValue(QStringLiteral("SELECT MAX(fId) FROM tblBox")).toLongLong());
        }
        // Running numbers of their own, as a server keeps them unique.
        qint64 number = 0;
        for (const Row& row : Rows)
            raw.exec(
                QStringLiteral("INSERT INTO tblOperations (fOperType, fAcct, fGoodId, fPartnerID, fObjectId, "
                               "fOperatorID, fQtty, fTara, fSign, fPriceOut, fUserRealTime, fNumer1, "
                               "fNumer2) VALUES (?, ?, ?, 1, 1, ?, ?, ?, 1, ?, ?, ?, ?)"),
                {qint64(row.operType), row.box < 0 ? qint64(0) : boxes[std::size_t(row.box)],
                 goods[std::size_t(row.good)], people[std::size_t(row.person)], row.net, row.tare, row.price,
                 NumberText::toSqlSerial(row.written), ++number, number});
    }

    OverviewData::Query queryFor(const Case& c, QDate minuteDay = QDate()) const {
        OverviewData::Query query;
        query.from = c.from;
        query.to = c.to;
        query.goodId = c.good < 0 ? 0 : goods[std::size_t(c.good)];
        query.operatorId = c.person < 0 ? 0 : people[std::size_t(c.person)];
        query.containerTypeId = c.type < 0 ? 0 : types[std::size_t(c.type)];
        query.minuteDay = minuteDay;
        return query;
    }

    bool counts(const Case& c, const Row& row) const {
        // Both ends of the period are included.
        return row.operType == 8 && row.written >= c.from && row.written <= c.to &&
               (c.good < 0 || row.good == c.good) && (c.person < 0 || row.person == c.person) &&
               (c.type < 0 || (row.box >= 0 && Boxes[std::size_t(row.box)].type == c.type));
    }

    // The sums the engine should give, worked out here from the rows themselves.
    QMap<Key, Sum> expectedCells(const Case& c) const {
        // A period within one date is bucketed by hour, any other by days from its start date: in
        // the four-day case a row at(1, 0, 0) falls in step 2.
        const bool hours = c.from.date() == c.to.date();
        QMap<Key, Sum> sums;
        for (const Row& row : Rows) {
            if (!counts(c, row))
                continue;
            const int step =
                hours ? row.written.time().hour() : int(c.from.date().daysTo(row.written.date()));
            Sum& sum = sums[{step, people[std::size_t(row.person)], goods[std::size_t(row.good)]}];
            sum.items += 1;
            sum.net += row.net;
            sum.gross += row.net + row.tare;
            // Cost is rounded to cents per row before it is summed: 3.333 × 12 = 39.996 adds
            // 40.00.
            sum.cost += std::round(row.net * row.price * 100) / 100;
        }
        return sums;
    }
};

// The last case's end lies before its start, so it expects no cells and no steps.
const Case Cases[] = {
    {"one day, hour by hour", at(0, 0, 0), at(0, 23, 59, 59, 999)},
    {"four days, day by day", at(-1, 0, 0), at(2, 23, 59, 59, 999)},
    {"one good", at(0, 0, 0), at(0, 23, 59, 59, 999), 1},
    {"one operator", at(-1, 0, 0), at(2, 23, 59, 59, 999), -1, 1},
    {"one container type leaves loose items out", at(0, 0, 0), at(0, 23, 59, 59, 999), -1, -1, 0},
    {"every filter at once", at(-1, 0, 0), at(2, 23, 59, 59, 999), 1, 1, 0},
    {"a period ending before it begins", at(2, 0, 0), at(0, 23, 59, 59, 999)},
};

TEST_P(OverviewDataTest, SumsPerStepOperatorAndGoodAreTheRowsSums) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        const OverviewData::Figures figures = OverviewData::read(raw, queryFor(c));
        QMap<Key, Sum> got;
        for (const OverviewData::Cell& cell : figures.cells) {
            // A second cell with the same step, operator and good fails the test.
            ASSERT_FALSE(got.contains({cell.step, cell.operatorId, cell.goodId})) << "one cell per key";
            got[{cell.step, cell.operatorId, cell.goodId}] = {cell.items, cell.net, cell.gross, cell.cost};
        }
        const QMap<Key, Sum> expected = expectedCells(c);
        ASSERT_EQ(got.keys(), expected.keys());
        for (const Key& key : expected.keys()) {
            EXPECT_EQ(got[key].items, expected[key].items);
            EXPECT_NEAR(got[key].net, expected[key].net, 1e-9);
            EXPECT_NEAR(got[key].gross, expected[key].gross, 1e-9);
            EXPECT_NEAR(got[key].cost, expected[key].cost, 1e-9);
        }
        const bool hours = c.from.date() == c.to.date();
        EXPECT_EQ(figures.step, hours ? OverviewData::Step::Hour : OverviewData::Step::Day);
        // A reversed period has 0 steps, one date 24 hours, otherwise whole days inclusive: from
        // day -1 to day 2 gives 3 + 1 = 4.
        EXPECT_EQ(figures.stepCount, c.to < c.from ? 0 : hours ? 24 : int(c.from.daysTo(c.to)) + 1);
        for (const OverviewData::Cell& cell : figures.cells) {
            // Every good and operator that appears in a cell must have its name in the figures.
            EXPECT_EQ(figures.goodNames.value(cell.goodId),
                      cell.goodId == goods[0] ? QStringLiteral("Сыр") : QStringLiteral("Масло; сливочное"));
            EXPECT_EQ(figures.operatorNames.value(cell.operatorId),
                      cell.operatorId == 1 ? QStringLiteral("Admin") : QStringLiteral("Оля"));
        }
    }
}

TEST_P(OverviewDataTest, ContainersCountWhereTheirOpeningOrClosingFallsInThePeriod) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        qint64 opened = 0;
        qint64 closed = 0;
        for (std::size_t b = 0; b < Boxes.size(); ++b) {
            const Box& box = Boxes[b];
            // With a good filter, a container counts only if it holds a packed item of that good.
            bool holdsGood = c.good < 0;
            for (const Row& row : Rows)
                holdsGood = holdsGood || (row.box == int(b) && row.good == c.good && row.operType == 8);
            if ((c.type >= 0 && box.type != c.type) || (c.person >= 0 && box.person != c.person) ||
                !holdsGood)
                continue;
            // The comparisons add as 0 or 1; an open container is never counted as closed.
            opened += box.opened >= c.from && box.opened <= c.to;
            closed += box.closed.isValid() && box.closed >= c.from && box.closed <= c.to;
        }
        const OverviewData::Figures figures = OverviewData::read(raw, queryFor(c));
        EXPECT_EQ(figures.containersOpened, opened);
        EXPECT_EQ(figures.containersClosed, closed);
    }
}

TEST_P(OverviewDataTest, ItemsPerMinuteOfTheChosenDay) {
    const Case c = {"four days", at(-1, 0, 0), at(2, 23, 59, 59, 999)};
    const OverviewData::Figures figures = OverviewData::read(raw, queryFor(c, Day));
    // One entry per minute of the chosen day, 24 × 60 = 1440.
    ASSERT_EQ(figures.itemsPerMinute.size(), 1440u);
    std::vector<qint64> expected(1440, 0);
    for (const Row& row : Rows)
        if (row.operType == 8 && row.written.date() == Day)
            ++expected[std::size_t(row.written.time().hour() * 60 + row.written.time().minute())];
    EXPECT_EQ(figures.itemsPerMinute, expected);
    // Without a day nothing is counted per minute.
    EXPECT_TRUE(OverviewData::read(raw, queryFor(c)).itemsPerMinute.empty());
}

INSTANTIATE_FOR_ENGINES(OverviewDataTest);

} // namespace

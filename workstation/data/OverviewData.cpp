/*
 * Sums a period's packed items (operation type 8) inside the database engine and fills
 * OverviewData::Figures with them. read sets the step and the step count, then runs readCells,
 * copies the names from the given Choices into hashes, runs readContainers, and runs readMinutes
 * only when a minute day is set. itemFilter turns the good, operator and container-type filters
 * into SQL fragments. Their values are appended after each statement's fixed parameters, so the
 * order of the parameters must follow the order of the "?" in the text. Values are read back
 * through numberIn, which accepts integer, real, text or NULL columns.
 */
#include "OverviewData.h"

#include "AnsiText.h"
#include "DateSerial.h"
#include "NumberText.h"
#include "SqlDatabase.h"
#include "SqlDialect.h"

#include <algorithm>
#include <cmath>

namespace {

// 1440 minutes: the size of itemsPerMinute and the scale of the minute index.
constexpr int MinutesPerDay = 24 * 60;
// A time is stored as a day serial with 15 significant digits, a few microseconds off the moment it
// stands for. Counting steps from a hair before their start puts an item written exactly on the hour
// into the hour it begins, never the one before.
constexpr double StepStartMargin = 1e-9;

// The filters' conditions on items t1: fixed texts, every value bound.
struct ItemFilter {
    QString joins;
    QString conditions;
    SqlParams params;
};

// Conditions and their values are added in the same order (container type, good, operator), so
// each bound value meets its own "?". The inner join on tblBox drops items whose fAcct names no
// container row.
ItemFilter itemFilter(const OverviewData::Query& query) {
    ItemFilter filter;
    if (query.containerTypeId != 0) {
        filter.joins = QStringLiteral(" JOIN tblBox tBox ON tBox.fId = t1.fAcct");
        filter.conditions += QStringLiteral(" AND tBox.fNameId = ?");
        filter.params.emplace_back(query.containerTypeId);
    }
    if (query.goodId != 0) {
        filter.conditions += QStringLiteral(" AND t1.fGoodId = ?");
        filter.params.emplace_back(query.goodId);
    }
    if (query.operatorId != 0) {
        filter.conditions += QStringLiteral(" AND t1.fOperatorID = ?");
        filter.params.emplace_back(query.operatorId);
    }
    return filter;
}

double numberIn(const RawRow& row, int column) {
    switch (row.kind(column)) {
    case RawRow::Kind::Integer:
        return double(row.integer(column));
    case RawRow::Kind::Real:
        return row.real(column);
    case RawRow::Kind::Text:
        return row.bytes(column).toByteArray().toDouble();
    case RawRow::Kind::Null:
        break;
    }
    return 0;
}

// Rounds to the nearest whole number, so a sum read back as 2.9999999 gives 3 rather than 2.
qint64 wholeIn(const RawRow& row, int column) {
    return qint64(std::llround(numberIn(row, column)));
}

// The filter's values go last because its conditions come after the period's placeholders in every
// statement.
SqlParams joined(SqlParams first, const SqlParams& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Items of the filter written between from and to, summed per step, operator and good.
void readCells(SqlDatabase& connection, const OverviewData::Query& query, OverviewData::Figures& figures) {
    const ItemFilter filter = itemFilter(query);
    const double stepsPerDay = figures.step == OverviewData::Step::Hour ? 24 : 1;
    // The step is the whole part of (time − firstStep) × stepsPerDay. For an hourly period, an
    // item at 13:30 on the first day lies 0.5625 days in, and 0.5625 × 24 = 13.5 gives step 13.
    const QString stepIndex = connection.dialect().wholePart(QStringLiteral("(t1.fUserRealTime - ?) * ?"));
    // The names come from the catalogue's lists, not joined to each of a month's hundred thousand groups.
    const QString sql =
        QStringLiteral("SELECT %1 AS fStep, t1.fOperatorID, t1.fGoodId, COUNT(*), SUM(t1.fQtty), "
                       "SUM(t1.fQtty + t1.fTara), SUM(round(t1.fQtty * t1.fPriceOut, 2)) FROM tblOperations "
                       "t1%2 WHERE t1.fOperType = 8 AND t1.fUserRealTime >= ? AND t1.fUserRealTime <= ?%3 "
                       "GROUP BY 1, t1.fOperatorID, t1.fGoodId")
            .arg(stepIndex, filter.joins, filter.conditions);
    const double firstStep =
        DateSerial::fromDateTime(QDateTime(figures.firstDay, QTime(0, 0))) - StepStartMargin;
    // The two step placeholders come first because the SELECT list names them before the WHERE
    // clause does.
    SqlParams params = {firstStep, stepsPerDay, NumberText::toSqlSerial(query.from),
                        NumberText::toSqlSerial(query.to)};
    connection.forEachRow(sql, joined(std::move(params), filter.params), [&figures](const RawRow& row) {
        OverviewData::Cell cell;
        // The clamp keeps an index that lands just outside the grid inside it, for example one
        // that falls on stepCount at the period's last moment.
        cell.step = std::clamp(int(wholeIn(row, 0)), 0, figures.stepCount - 1);
        cell.operatorId = wholeIn(row, 1);
        cell.goodId = wholeIn(row, 2);
        cell.items = wholeIn(row, 3);
        cell.net = numberIn(row, 4);
        cell.gross = numberIn(row, 5);
        cell.cost = numberIn(row, 6);
        figures.cells.push_back(cell);
    });
}

// Containers of the filter opened, and closed, in the period: by their opener, of the type, holding an
// item of the good.
void readContainers(SqlDatabase& connection, const OverviewData::Query& query,
                    OverviewData::Figures& figures) {
    // Filters the containers b themselves rather than items. The good filter becomes an EXISTS, so
    // a container counts once however many items of that good it holds.
    QString conditions;
    SqlParams filterParams;
    if (query.containerTypeId != 0) {
        conditions += QStringLiteral(" AND b.fNameId = ?");
        filterParams.emplace_back(query.containerTypeId);
    }
    if (query.operatorId != 0) {
        conditions += QStringLiteral(" AND b.fUserId = ?");
        filterParams.emplace_back(query.operatorId);
    }
    if (query.goodId != 0) {
        conditions += QStringLiteral(" AND EXISTS (SELECT 1 FROM tblOperations t1 WHERE t1.fAcct = b.fId AND "
                                     "t1.fOperType = 8 AND t1.fGoodId = ?)");
        filterParams.emplace_back(query.goodId);
    }
    const SqlValue from = NumberText::toSqlSerial(query.from);
    const SqlValue to = NumberText::toSqlSerial(query.to);
    const QString sql =
        QStringLiteral(
            "SELECT COUNT(CASE WHEN b.fDateTime >= ? AND b.fDateTime <= ? THEN 1 END), "
            "COUNT(CASE WHEN b.fDateClose >= ? AND b.fDateClose <= ? THEN 1 END) FROM tblBox b "
            "WHERE ((b.fDateTime >= ? AND b.fDateTime <= ?) OR (b.fDateClose >= ? AND b.fDateClose "
            "<= ?))%1")
            .arg(conditions);
    // Eight values: from and to for each of the two COUNT CASEs and the two ranges of the WHERE
    // clause. The statement gives a single aggregate row.
    connection.forEachRow(sql, joined({from, to, from, to, from, to, from, to}, filterParams),
                          [&figures](const RawRow& row) {
                              figures.containersOpened = wholeIn(row, 0);
                              figures.containersClosed = wholeIn(row, 1);
                          });
}

void readMinutes(SqlDatabase& connection, const OverviewData::Query& query, OverviewData::Figures& figures) {
    // Sets all 1440 counts to zero before the rows add to them, so minutes without items read 0.
    figures.itemsPerMinute.assign(MinutesPerDay, 0);
    const ItemFilter filter = itemFilter(query);
    const QString minuteIndex =
        connection.dialect().wholePart(QStringLiteral("(t1.fUserRealTime - ?) * %1").arg(MinutesPerDay));
    const QString sql =
        QStringLiteral("SELECT %1 AS fMinute, COUNT(*) FROM tblOperations t1%2 WHERE "
                       "t1.fOperType = 8 AND t1.fUserRealTime >= ? AND t1.fUserRealTime <= ?%3 "
                       "GROUP BY 1")
            .arg(minuteIndex, filter.joins, filter.conditions);
    const QDateTime dayStart(query.minuteDay, QTime(0, 0));
    const QDateTime dayEnd(query.minuteDay, QTime(23, 59, 59, 999));
    // The index counts from the start of the minute day. The range is the period clipped to that
    // day, so a day outside the period gives from > to, no rows and all zeros.
    SqlParams params = {DateSerial::fromDateTime(dayStart) - StepStartMargin,
                        NumberText::toSqlSerial(std::max(dayStart, query.from)),
                        NumberText::toSqlSerial(std::min(dayEnd, query.to))};
    connection.forEachRow(sql, joined(std::move(params), filter.params), [&figures](const RawRow& row) {
        const int minute = std::clamp(int(wholeIn(row, 0)), 0, MinutesPerDay - 1);
        figures.itemsPerMinute[std::size_t(minute)] += wholeIn(row, 1);
    });
}

} // namespace

namespace OverviewData {

Step stepFor(const QDateTime& from, const QDateTime& to) {
    // From 09:00 to 18:00 on one date gives Hour and 24 steps. Any span that crosses midnight
    // gives Day.
    return from.date() == to.date() ? Step::Hour : Step::Day;
}

Choices readChoices(SqlDatabase& connection) {
    // Each statement yields the id in column 0 and the name in column 1, which AnsiText decodes.
    const auto list = [&connection](const QString& sql) {
        std::vector<Choice> choices;
        connection.forEachRow(sql, {}, [&choices](const RawRow& row) {
            choices.push_back({wholeIn(row, 0), AnsiText::decode(row.bytes(1))});
        });
        return choices;
    };
    Choices choices;
    choices.goods = list(QStringLiteral("SELECT fId, fName FROM tblGoodName ORDER BY fName, fId"));
    choices.operators = list(QStringLiteral("SELECT fId, fLogin FROM tblUsers ORDER BY fLogin, fId"));
    choices.containerTypes =
        list(QStringLiteral("SELECT fId, fBoxName FROM tblBoxName ORDER BY fBoxName, fId"));
    return choices;
}

Figures read(SqlDatabase& connection, const Query& query, const Choices& names) {
    Figures figures;
    figures.step = stepFor(query.from, query.to);
    figures.firstDay = query.from.date();
    // A reversed period returns with stepCount 0 and no cells, and no statement is run on the
    // connection.
    if (query.to < query.from)
        return figures;
    // From the 1st to the 3rd, daysTo gives 2, so there are 3 daily steps.
    figures.stepCount = figures.step == Step::Hour ? 24 : int(query.from.date().daysTo(query.to.date())) + 1;
    // The dialect's preparatory statement runs only when it supplies one; an empty text means
    // none.
    if (const QString room = connection.dialect().roomForGrouping(); !room.isEmpty())
        connection.query(room);
    readCells(connection, query, figures);
    // With a duplicated id, the later entry replaces the earlier one in the hash.
    for (const Choice& good : names.goods)
        figures.goodNames.insert(good.id, good.name);
    for (const Choice& person : names.operators)
        figures.operatorNames.insert(person.id, person.name);
    readContainers(connection, query, figures);
    if (query.minuteDay.isValid())
        readMinutes(connection, query, figures);
    return figures;
}

Figures read(SqlDatabase& connection, const Query& query) {
    // The lists are read on the same connection first, before the figures.
    return read(connection, query, readChoices(connection));
}

} // namespace OverviewData
